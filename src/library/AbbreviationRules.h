#pragma once

#include "SnippetLibrary.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace zv {

// Why an abbreviation is refused, in the order the rule checks.
struct AbbreviationProblem
{
    enum class Kind { TooShort, TooLong, Whitespace, Taken };
    Kind kind;
    QString takenBy; // the name of the snippet that uses it, for Taken

    friend bool operator==(const AbbreviationProblem& a, const AbbreviationProblem& b) = default;
};

// What makes an abbreviation acceptable, and how new ones are made from old ones. Pure functions over texts and
// snippet lists; "characters" are user-perceived characters.
namespace AbbreviationRules {

constexpr int minLength = 2;
constexpr int maxLength = 32;

// Nothing for an acceptable abbreviation (an empty one is: the snippet has none). `excludedId`: the snippet
// being edited, whose own abbreviation does not count as taken.
std::optional<AbbreviationProblem> validateAbbreviation(const QString& abbreviation,
                                                        const std::optional<QString>& excludedId,
                                                        const std::vector<Snippet>& snippets);
// A non-empty abbreviation that validateAbbreviation refuses; what an import leaves out.
bool breaksRule(const QString& abbreviation, const std::optional<QString>& id, const std::vector<Snippet>& snippets);
// The rule without the "taken" test: length and whitespace.
bool breaksShapeRule(const QString& abbreviation);
// One user-perceived character that is whitespace (a CR LF pair included).
bool isAbbreviationWhitespace(const QString& character);

// The abbreviation with its trailing ASCII digits counted up (";sig" → ";sig2", ";x9" → ";x10") until it is not
// in use; empty when it is empty or the next free one would be too long.
QString uniqueAbbreviation(const QString& abbreviation, const QSet<QString>& inUse);
// A text of decimal digits plus one, keeping its width unless every digit is 9 ("0099" → "0100").
QString incrementDigits(const QString& digits);
// The first of prefix + "new1", "new2", ... that no snippet uses.
QString newSnippetAbbreviation(const QString& prefix, const std::vector<Snippet>& snippets);
// The abbreviation with `oldPrefix` replaced by `newPrefix`; nothing when it does not start with the old prefix
// on a character boundary (a mark joined to the prefix's last character makes another character).
std::optional<QString> replacingPrefix(const QString& abbreviation, const QString& oldPrefix, const QString& newPrefix);

} // namespace AbbreviationRules

} // namespace zv
