#pragma once

#include "library/SnippetLibrary.h"

#include <QString>

#include <vector>

namespace zv {

struct SearchEntry;

// How the search panel orders snippets for a query: abbreviation matches first, then name matches, then text
// matches, each by name; all snippets by name for an empty query. Pure functions over the library.
namespace SearchRanking {

enum Rank { AbbreviationMatch = 0, NameMatch = 1, TextMatch = 2 };

// One field of a snippet made ready for matching: composed (NFC), and that text case-folded unit by unit, so that a
// position in one is the same position in the other. A text with surrogate pairs keeps no folded form; it is
// searched by Qt's case-insensitive search instead.
struct PreparedText
{
    explicit PreparedText(const QString& text);

    QString composed;
    QString folded;
    bool hasSurrogates = false;
};

// The ranked snippets, pointing into `library` (valid while it is unchanged). The search panel keeps a SearchIndex
// instead, made once per change of the library.
std::vector<const Snippet*> results(const std::vector<Snippet>& library, const QString& query);
// Every snippet of `library` in name order.
std::vector<const Snippet*> nameOrder(const std::vector<Snippet>& library);
// The same for the fields copied out of a library; any thread.
std::vector<const SearchEntry*> nameOrder(const std::vector<SearchEntry>& entries);

// The query without spaces and tabs at either end; line breaks stay.
QString trimmedQuery(const QString& query);
// The text in its composed form (NFC), shared with `s` when it is composed already, as nearly every text is.
QString composedForm(const QString& s);
// Whether `position` in `s` lies between two characters (extended grapheme clusters).
bool isCharacterBoundary(const QString& s, qsizetype position);

// Case-insensitive substring test under canonical equivalence: "é" finds "e\u0301", but accents count ("e" does
// not find "é"), and a match never ends inside a character.
class Matcher
{
public:
    explicit Matcher(const QString& query);
    bool isIn(const PreparedText& field) const;

private:
    qsizetype find(const PreparedText& field, qsizetype from) const;
    qsizetype findWithSurrogates(const QString& text, qsizetype from) const;

    QString m_query; // composed (NFC)
    QString m_folded; // and case-folded
};

// The finder's name order: case-insensitive, locale-aware, runs of digits by value ("Item 2" before
// "Item 10"). Both sorts are stable, so equal names keep library order.
void sortByName(std::vector<const Snippet*>& snippets);

} // namespace SearchRanking

} // namespace zv
