#pragma once

#include "platform/KeyCodes.h"

#include <QtGlobal>

#include <algorithm>
#include <iterator>

// How the user's key presses touch the typed text, the same for every way the keys are seen (the X11 tap, the
// input method engine).
namespace zv::typed_keys {

// Keys that move the caret or end the line: what was typed before no longer precedes the caret.
inline constexpr int resetKeys[] = {keys::Return,   keys::Tab,       keys::Escape,        keys::KeypadEnter,
                                    keys::Home,     keys::PageUp,    keys::ForwardDelete, keys::End,
                                    keys::PageDown, keys::LeftArrow, keys::RightArrow,    keys::DownArrow,
                                    keys::UpArrow};

// Chords with these modifiers are commands, never text.
inline constexpr quint64 chordFlags = keys::CtrlFlag | keys::SuperFlag;
// The most text of one key press that is matched.
inline constexpr int maxKeyText = 8;

inline bool isResetKey(int keyCode)
{
    return std::find(std::begin(resetKeys), std::end(resetKeys), keyCode) != std::end(resetKeys);
}

} // namespace zv::typed_keys
