#include "AbbreviationRules.h"

#include "core/Text.h"

#include <algorithm>

namespace zv::AbbreviationRules {

namespace {
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool hasWhitespace(const QStringList& characters)
{
    return std::any_of(characters.begin(), characters.end(), isAbbreviationWhitespace);
}
} // namespace

std::optional<AbbreviationProblem> validateAbbreviation(const QString& abbreviation,
                                                        const std::optional<QString>& excludedId,
                                                        const std::vector<Snippet>& snippets)
{
    if (abbreviation.isEmpty())
        return std::nullopt;
    const QStringList characters = text::graphemes(abbreviation);
    if (hasWhitespace(characters))
        return AbbreviationProblem {AbbreviationProblem::Kind::Whitespace, {}};
    if (characters.size() < minLength)
        return AbbreviationProblem {AbbreviationProblem::Kind::TooShort, {}};
    if (characters.size() > maxLength)
        return AbbreviationProblem {AbbreviationProblem::Kind::TooLong, {}};
    for (const Snippet& s : snippets) {
        if (text::equal(s.abbreviation, abbreviation) && !(excludedId && text::sameId(s.id, *excludedId)))
            return AbbreviationProblem {AbbreviationProblem::Kind::Taken, s.name};
    }
    return std::nullopt;
}

bool breaksRule(const QString& abbreviation, const std::optional<QString>& id, const std::vector<Snippet>& snippets)
{
    return !abbreviation.isEmpty() && validateAbbreviation(abbreviation, id, snippets).has_value();
}

bool breaksShapeRule(const QString& abbreviation)
{
    // Each ASCII character is a character by itself but for CR LF, which is white space anyway: an import checks
    // a million abbreviations, and splitting each into a list of characters cost more than the rest of the check.
    if (text::isAscii(abbreviation)) {
        const bool whitespace = std::any_of(abbreviation.begin(), abbreviation.end(), [](QChar c) {
            return (c >= QLatin1Char('\t') && c <= QLatin1Char('\r')) || c == QLatin1Char(' ');
        });
        return whitespace || abbreviation.size() < minLength || abbreviation.size() > maxLength;
    }
    const QStringList characters = text::graphemes(abbreviation);
    return hasWhitespace(characters) || characters.size() < minLength || characters.size() > maxLength;
}

bool isAbbreviationWhitespace(const QString& character)
{
    if (character.isEmpty())
        return false;
    const char32_t c = character.at(0).isHighSurrogate() && character.size() > 1
        ? QChar::surrogateToUcs4(character.at(0), character.at(1))
        : character.at(0).unicode();
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
        (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

QString uniqueAbbreviation(const QString& abbreviation, const QSet<QString>& inUse)
{
    if (abbreviation.isEmpty())
        return {};
    qsizetype stemLength = abbreviation.size();
    while (stemLength > 0 && isAsciiDigit(abbreviation.at(stemLength - 1)))
        --stemLength;
    const QString stem = abbreviation.left(stemLength);
    const QString digits = abbreviation.mid(stemLength);
    QString suffix = digits.isEmpty() ? QStringLiteral("2") : incrementDigits(digits);
    for (;;) {
        const QString candidate = stem + suffix;
        if (text::graphemeCount(candidate) > maxLength)
            return {};
        if (!inUse.contains(candidate))
            return candidate;
        suffix = incrementDigits(suffix);
    }
}

QString incrementDigits(const QString& digits)
{
    QString result = digits;
    for (qsizetype i = result.size() - 1; i >= 0; --i) {
        if (result.at(i) != QLatin1Char('9')) {
            result[i] = QChar(result.at(i).unicode() + 1);
            return result;
        }
        result[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + result;
}

QString newSnippetAbbreviation(const QString& prefix, const std::vector<Snippet>& snippets)
{
    for (int n = 1;; ++n) {
        const QString abbreviation = prefix + QStringLiteral("new") + QString::number(n);
        const bool used = std::any_of(snippets.begin(), snippets.end(),
                                      [&](const Snippet& s) { return s.abbreviation == abbreviation; });
        if (!used)
            return abbreviation;
    }
}

std::optional<QString> replacingPrefix(const QString& abbreviation, const QString& oldPrefix, const QString& newPrefix)
{
    if (!abbreviation.startsWith(oldPrefix))
        return std::nullopt;
    const int prefixLength = text::graphemeCount(oldPrefix);
    const QStringList characters = text::graphemes(abbreviation);
    if (characters.mid(0, prefixLength).join(QString()) != oldPrefix)
        return std::nullopt;
    return newPrefix + characters.mid(prefixLength).join(QString());
}

} // namespace zv::AbbreviationRules
