#include "PeerSnippets.h"

#include <QHash>

namespace zv::PeerSnippetText {

namespace {

// The strftime conversions that have an equal in the Unicode pattern language.
const QHash<QChar, QString>& patternOfConversion()
{
    static const QHash<QChar, QString> table {
        {QLatin1Char('Y'), QStringLiteral("yyyy")},     {QLatin1Char('y'), QStringLiteral("yy")},
        {QLatin1Char('G'), QStringLiteral("YYYY")},     {QLatin1Char('m'), QStringLiteral("MM")},
        {QLatin1Char('B'), QStringLiteral("MMMM")},     {QLatin1Char('b'), QStringLiteral("MMM")},
        {QLatin1Char('h'), QStringLiteral("MMM")},      {QLatin1Char('d'), QStringLiteral("dd")},
        {QLatin1Char('e'), QStringLiteral("d")},        {QLatin1Char('j'), QStringLiteral("DDD")},
        {QLatin1Char('A'), QStringLiteral("EEEE")},     {QLatin1Char('a'), QStringLiteral("EEE")},
        {QLatin1Char('H'), QStringLiteral("HH")},       {QLatin1Char('k'), QStringLiteral("H")},
        {QLatin1Char('I'), QStringLiteral("hh")},       {QLatin1Char('l'), QStringLiteral("h")},
        {QLatin1Char('M'), QStringLiteral("mm")},       {QLatin1Char('S'), QStringLiteral("ss")},
        {QLatin1Char('p'), QStringLiteral("a")},        {QLatin1Char('P'), QStringLiteral("a")},
        {QLatin1Char('V'), QStringLiteral("ww")},       {QLatin1Char('Z'), QStringLiteral("zzz")},
        {QLatin1Char('z'), QStringLiteral("xx")},       {QLatin1Char('F'), QStringLiteral("yyyy-MM-dd")},
        {QLatin1Char('D'), QStringLiteral("MM/dd/yy")}, {QLatin1Char('T'), QStringLiteral("HH:mm:ss")},
        {QLatin1Char('R'), QStringLiteral("HH:mm")},
    };
    return table;
}

// Letters are pattern fields in the Unicode language: literal text goes in single quotes, a quote doubled.
QString quotedLiteral(const QString& literal)
{
    bool hasLetters = false;
    for (const QChar c : literal)
        hasLetters = hasLetters || (c.isLetter() && c.unicode() < 0x80);
    QString escaped = literal;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return hasLetters ? QLatin1Char('\'') + escaped + QLatin1Char('\'') : escaped;
}

} // namespace

std::optional<QString> datePattern(const QString& strftime)
{
    constexpr int maxPatternLength = 40; // as a date placeholder's format allows
    QString pattern;
    QString literal;
    for (qsizetype i = 0; i < strftime.size(); ++i) {
        const QChar c = strftime.at(i);
        if (c != QLatin1Char('%')) {
            literal += c;
            continue;
        }
        if (++i >= strftime.size())
            return std::nullopt;
        const QChar conversion = strftime.at(i);
        if (conversion == QLatin1Char('%')) {
            literal += conversion;
            continue;
        }
        const auto found = patternOfConversion().constFind(conversion);
        if (found == patternOfConversion().cend())
            return std::nullopt;
        pattern += quotedLiteral(std::exchange(literal, {})) + *found;
    }
    pattern += quotedLiteral(literal);
    if (pattern.isEmpty() || pattern.size() > maxPatternLength || pattern.contains(QLatin1Char('{')))
        return std::nullopt;
    return pattern;
}

} // namespace zv::PeerSnippetText
