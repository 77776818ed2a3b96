#pragma once

#include "platform/KeyCodes.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

namespace zv {
class AbbreviationMatcher;
class SnippetSource;
struct Snippet;
} // namespace zv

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

// What one key press did to the typed text.
struct Step
{
    enum class Kind {
        Reset, // a command or a key that moves the caret: the matcher forgot what was typed
        RemovedLast, // Delete took the last typed character back
        Nothing, // Delete with nothing typed, or a key that types nothing
        Typed, // `text` was typed; `match` is the abbreviation it completed, if any
    };
    Kind kind = Kind::Nothing;
    QString text;
    std::optional<QString> match;
};

// Feeds one key press (key code, modifier flags, the text it types) to `matcher`.
Step feed(AbbreviationMatcher& matcher, int keyCode, quint64 flags, const QString& text);

// The first snippet, in the library's order, whose abbreviation is `abbreviation`; none when the library changed
// since it matched.
const Snippet* snippetFor(const std::vector<Snippet>& snippets, const QString& abbreviation);

} // namespace zv::typed_keys
