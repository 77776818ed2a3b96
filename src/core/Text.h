#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

// Text rules shared by every subsystem: equality is canonical equivalence, "characters" are extended grapheme
// clusters (a CR LF pair is one), and case mapping never depends on the user's locale.
namespace zv::text {

QString nfc(const QString& s);
bool equal(const QString& a, const QString& b);
// Both absent, or both present and equal.
bool equal(const std::optional<QString>& a, const std::optional<QString>& b);
size_t hash(const QString& s);

// The user-perceived characters of a text, in order.
QStringList graphemes(const QString& s);
// UTF-16 positions of the character boundaries, from 0 to the length ({0} for an empty text).
std::vector<qsizetype> graphemeBoundaries(const QString& s);
int graphemeCount(const QString& s);
// The first `count` characters of the text (the whole text when it has fewer).
QString firstGraphemes(const QString& s, int count);

// CRLF line breaks as LF, repeated until none is left: a CR before a pair (text converted twice) would otherwise
// become a new pair, and a stored text would lose one CR at every save and load.
QString lfLineBreaks(QString s);

// Only characters below U+0080.
bool isAscii(const QString& s);

// Unicode default case mapping, independent of the locale (ids are compared this way).
QString lower(const QString& s);
QString upper(const QString& s);
bool sameId(const QString& a, const QString& b);

QString newUuid(); // upper-case text form

// The value of one hexadecimal digit, or -1 for any other character.
constexpr int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace zv::text
