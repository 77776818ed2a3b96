#pragma once

#include <QtGlobal>

#include <optional>
#include <utility>

// Key codes and modifier flags as the rest of the system stores them (shortcuts, the sync file, the expander's
// tables), and the positional table that maps them to the keys of a PC keyboard.
namespace zv::keys {

// Virtual key codes, named for the key at that position.
enum KeyCode : int {
    A = 0,
    S = 1,
    D = 2,
    F = 3,
    H = 4,
    G = 5,
    Z = 6,
    X = 7,
    C = 8,
    V = 9,
    IsoSection = 10,
    B = 11,
    Q = 12,
    W = 13,
    E = 14,
    R = 15,
    Y = 16,
    T = 17,
    Digit1 = 18,
    Digit2 = 19,
    Digit3 = 20,
    Digit4 = 21,
    Digit6 = 22,
    Digit5 = 23,
    Equal = 24,
    Digit9 = 25,
    Digit7 = 26,
    Minus = 27,
    Digit8 = 28,
    Digit0 = 29,
    RightBracket = 30,
    O = 31,
    U = 32,
    LeftBracket = 33,
    I = 34,
    P = 35,
    Return = 36,
    L = 37,
    J = 38,
    Quote = 39,
    K = 40,
    Semicolon = 41,
    Backslash = 42,
    Comma = 43,
    Slash = 44,
    N = 45,
    M = 46,
    Period = 47,
    Tab = 48,
    Space = 49,
    Grave = 50,
    Delete = 51,
    Escape = 53,
    RightCtrl = 54,
    Ctrl = 55,
    Shift = 56,
    CapsLock = 57,
    Alt = 58,
    Super = 59,
    RightShift = 60,
    RightAlt = 61,
    RightSuper = 62,
    Function = 63,
    F17 = 64,
    KeypadDecimal = 65,
    KeypadMultiply = 67,
    KeypadPlus = 69,
    KeypadClear = 71,
    VolumeUp = 72,
    VolumeDown = 73,
    Mute = 74,
    KeypadDivide = 75,
    KeypadEnter = 76,
    KeypadMinus = 78,
    F18 = 79,
    F19 = 80,
    KeypadEquals = 81,
    Keypad0 = 82,
    Keypad1 = 83,
    Keypad2 = 84,
    Keypad3 = 85,
    Keypad4 = 86,
    Keypad5 = 87,
    Keypad6 = 88,
    Keypad7 = 89,
    F20 = 90,
    Keypad8 = 91,
    Keypad9 = 92,
    JisYen = 93,
    JisUnderscore = 94,
    JisKeypadComma = 95,
    F5 = 96,
    F6 = 97,
    F7 = 98,
    F3 = 99,
    F8 = 100,
    F9 = 101,
    JisEisu = 102,
    F11 = 103,
    JisKana = 104,
    F13 = 105,
    F16 = 106,
    F14 = 107,
    F10 = 109,
    F12 = 111,
    F15 = 113,
    Help = 114,
    Home = 115,
    PageUp = 116,
    ForwardDelete = 117,
    F4 = 118,
    End = 119,
    F2 = 120,
    PageDown = 121,
    F1 = 122,
    LeftArrow = 123,
    RightArrow = 124,
    DownArrow = 125,
    UpArrow = 126,
};

// Modifier flags, named for the keys of a PC keyboard. Their values are a file format, never to change however odd
// they look beside X11's masks: a shortcut's "modifiers" number in the settings, and the shortcuts of the
// settings-sync file, which the other editions of the program read and write too.
inline constexpr quint64 ShiftFlag = 0x20000;
inline constexpr quint64 SuperFlag = 0x40000;
inline constexpr quint64 AltFlag = 0x80000;
inline constexpr quint64 CtrlFlag = 0x100000;
inline constexpr quint64 ModifierFlags = ShiftFlag | SuperFlag | AltFlag | CtrlFlag;

// A PC key with no counterpart among the virtual key codes (Print, Pause, Menu ...) still gets a stable code, so
// that a shortcut on it survives a round trip: this offset plus its X key code.
inline constexpr int UnmappedKeyBase = 0x10000;

// Virtual key code ↔ Linux input (evdev) code of the key at the same position on a PC keyboard. X key codes are
// the evdev codes plus 8.
inline constexpr std::pair<int, int> positionTable[] = {
    {A, 30},
    {S, 31},
    {D, 32},
    {F, 33},
    {H, 35},
    {G, 34},
    {Z, 44},
    {X, 45},
    {C, 46},
    {V, 47},
    {IsoSection, 86},
    {B, 48},
    {Q, 16},
    {W, 17},
    {E, 18},
    {R, 19},
    {Y, 21},
    {T, 20},
    {Digit1, 2},
    {Digit2, 3},
    {Digit3, 4},
    {Digit4, 5},
    {Digit6, 7},
    {Digit5, 6},
    {Equal, 13},
    {Digit9, 10},
    {Digit7, 8},
    {Minus, 12},
    {Digit8, 9},
    {Digit0, 11},
    {RightBracket, 27},
    {O, 24},
    {U, 22},
    {LeftBracket, 26},
    {I, 23},
    {P, 25},
    {Return, 28},
    {L, 38},
    {J, 36},
    {Quote, 40},
    {K, 37},
    {Semicolon, 39},
    {Backslash, 43},
    {Comma, 51},
    {Slash, 53},
    {N, 49},
    {M, 50},
    {Period, 52},
    {Tab, 15},
    {Space, 57},
    {Grave, 41},
    {Delete, 14},
    {Escape, 1},
    {RightCtrl, 97},
    {Ctrl, 29},
    {Shift, 42},
    {CapsLock, 58},
    {Alt, 56},
    {Super, 125},
    {RightShift, 54},
    {RightAlt, 100},
    {RightSuper, 126},
    {F17, 187},
    {KeypadDecimal, 83},
    {KeypadMultiply, 55},
    {KeypadPlus, 78},
    {KeypadClear, 69},
    {VolumeUp, 115},
    {VolumeDown, 114},
    {Mute, 113},
    {KeypadDivide, 98},
    {KeypadEnter, 96},
    {KeypadMinus, 74},
    {F18, 188},
    {F19, 189},
    {KeypadEquals, 117},
    {Keypad0, 82},
    {Keypad1, 79},
    {Keypad2, 80},
    {Keypad3, 81},
    {Keypad4, 75},
    {Keypad5, 76},
    {Keypad6, 77},
    {Keypad7, 71},
    {F20, 190},
    {Keypad8, 72},
    {Keypad9, 73},
    {JisYen, 124},
    {JisUnderscore, 89},
    {JisKeypadComma, 95},
    {F5, 63},
    {F6, 64},
    {F7, 65},
    {F3, 61},
    {F8, 66},
    {F9, 67},
    {JisEisu, 94},
    {F11, 87},
    {JisKana, 92},
    {F13, 183},
    {F16, 186},
    {F14, 184},
    {F10, 68},
    {F12, 88},
    {F15, 185},
    {Help, 110},
    {Home, 102},
    {PageUp, 104},
    {ForwardDelete, 111},
    {F4, 62},
    {End, 107},
    {F2, 60},
    {PageDown, 109},
    {F1, 59},
    {LeftArrow, 105},
    {RightArrow, 106},
    {DownArrow, 108},
    {UpArrow, 103},
};

inline constexpr int evdevToX = 8;

// X key code of the key at the position of `keyCode`; nothing for a code with no PC key.
constexpr std::optional<int> xKeyCode(int keyCode)
{
    if (keyCode >= UnmappedKeyBase && keyCode < UnmappedKeyBase + 256)
        return keyCode - UnmappedKeyBase;
    for (const auto& [virtualCode, evdev] : positionTable) {
        if (virtualCode == keyCode)
            return evdev + evdevToX;
    }
    return std::nullopt;
}

// Virtual key code of an X key code; keys with no counterpart get UnmappedKeyBase plus the X key code.
constexpr int keyCodeForXKeyCode(int xKey)
{
    for (const auto& [virtualCode, evdev] : positionTable) {
        if (evdev + evdevToX == xKey)
            return virtualCode;
    }
    return UnmappedKeyBase + xKey;
}

// The paste keystroke on X11: Shift+Insert is taken as "paste the clipboard" by GTK, Qt, browsers and terminals.
inline constexpr int InsertXKeyCode = 110 + evdevToX;

} // namespace zv::keys
