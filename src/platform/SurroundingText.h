#pragma once

#include <QString>
#include <QtGlobal>

namespace zv::surrounding_text {

// How much of a field's text before its caret the engines keep, in Unicode code points. The expander only looks at
// the end of it (an abbreviation is at most a few dozen characters, each of a few code points), and a field may
// report its whole content, millions of characters, with every key: converting more than this on the main thread
// would cost each key time in proportion to the field's size. The window starts on a code point, so it never
// splits a UTF-8 sequence or a surrogate pair; it may start inside a grapheme (a base character left out, its
// combining mark kept), which only ever makes the text seem shorter than an abbreviation that reaches that far.
inline constexpr qsizetype window = 256;

// The last `characters` code points before the caret of a NUL-terminated UTF-8 text whose caret counts code points
// from its start, as IBus's does. A caret past the end stands at the end.
QString beforeCodePointCaret(const char* utf8, quint64 caret, qsizetype characters = window);
// The same for a caret that counts bytes, as the compositor's input method protocol's does. A caret past the end
// stands at the end, one inside a character before that character.
QString beforeByteCaret(const char* utf8, quint64 caret, qsizetype characters = window);

} // namespace zv::surrounding_text
