#pragma once

#include "SearchRanking.h"

#include <QString>

#include <string>
#include <vector>

namespace zv {

// The library made ready for the search panel's keystrokes. Every snippet's abbreviation, name and text are composed
// (NFC), case-folded code point by code point and laid end to end as UTF-8 in one buffer, each field with a mask of
// the characters it holds. A keystroke then scans bytes without allocating per snippet, skips every field that lacks
// one of the query's characters, and when the query only grew at its end, looks only at the snippets the previous
// query found: a large library costs a scan of its bytes on the first key, and far less on the next ones.
//
// It ranks as SearchRanking::results does (the tests hold the two to the same answers): abbreviation matches, then
// name matches, then text matches, each in name order; every snippet in name order for an empty query.
// A snippet's searched fields copied out of the library (the texts shared with it), so that an index of them can be
// made on a worker while the library goes on changing; `place` is where the snippet stood in the library.
struct SearchEntry
{
    QString id;
    QString abbreviation;
    QString name;
    QString text;
    quint32 place = 0;
};

struct SearchQuery;

// `Item`: a Snippet, or a SearchEntry.
template <typename Item> class SearchIndexOf
{
public:
    SearchIndexOf() = default;
    // `byName`: the items in name order (SearchRanking::nameOrder); they must stay as they are while the index is
    // used.
    explicit SearchIndexOf(std::vector<const Item*> byName);

    // Valid until the next call.
    const std::vector<const Item*>& results(const QString& query);
    size_t size() const { return m_snippets.size(); }

private:
    using Query = SearchQuery;
    enum Flag : quint8 {
        // A field holding a character that may join its neighbour: a match in it may start or end inside a character.
        ComplexAbbreviation = 1,
        ComplexName = 2,
        ComplexText = 4,
        // A field with a lone surrogate has no UTF-8 form: the snippet is matched as SearchRanking::Matcher does.
        Unencodable = 8,
    };

    void add(const Item& snippet);
    bool appendField(const QString& text, quint64& mask, bool& complex);
    bool appendAscii(const QString& text, quint64& mask);
    int rankOf(size_t entry, const Query& query) const;
    bool matchesField(size_t entry, int field, const Query& query) const;
    bool isWholeCharacters(size_t entry, int field, qsizetype byteOffset, const Query& query) const;
    bool narrows(const QString& composed) const;

    std::vector<const Item*> m_snippets;
    std::string m_bytes; // each field's folded UTF-8 followed by 0xFF, which no UTF-8 text holds
    std::vector<quint32> m_starts; // where field 3 × entry + field begins; one more for the end
    std::vector<quint64> m_masks; // per field
    std::vector<quint8> m_flags; // per entry

    // The last query and the snippets it found, by place in m_snippets: a query that extends it searches only those.
    bool m_hasLast = false;
    QString m_lastQuery; // trimmed and composed
    std::vector<quint32> m_lastMatches;
    std::vector<const Item*> m_lastResults;
};

using SearchIndex = SearchIndexOf<Snippet>;
extern template class SearchIndexOf<Snippet>;
extern template class SearchIndexOf<SearchEntry>;

} // namespace zv
