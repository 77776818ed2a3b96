#include "SearchIndex.h"

#include <cstring>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace zv {

namespace {

constexpr char fieldEnd = char(0xFF);
constexpr size_t padding = 16;

// The folding of Qt's case-insensitive search, one code point at a time.
inline char32_t folded(char32_t c)
{
    if (c < 0x80)
        return c >= U'A' && c <= U'Z' ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// A bit per letter and digit, the rest shared: a field lacking a bit that the query has cannot hold the query.
inline quint64 maskBit(char32_t c)
{
    if (c >= U'a' && c <= U'z')
        return quint64(1) << (c - U'a');
    if (c >= U'0' && c <= U'9')
        return quint64(1) << (26 + c - U'0');
    if (c < 0x80)
        return quint64(1) << (36 + c % 12);
    return quint64(1) << (48 + c % 16);
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// Calls `each` with every code point of `text`; false at a lone surrogate.
template <typename Each> bool forEachCodePoint(const QString& text, Each each)
{
    const QChar* units = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = units[i].unicode();
        if (!QChar::isSurrogate(u)) {
            each(char32_t(u));
            continue;
        }
        if (!QChar::isHighSurrogate(u) || i + 1 == size || !QChar::isLowSurrogate(units[i + 1].unicode()))
            return false;
        each(QChar::surrogateToUcs4(u, units[i + 1].unicode()));
        ++i;
    }
    return true;
}

// The first place of `needle` in [from, to), or nothing. The candidates are the places where the needle's first and
// last bytes both fit, sixteen places at a time; only those are compared whole.
const char* findBytes(const char* from, const char* to, const std::string& needle)
{
    const size_t m = needle.size();
    if (size_t(to - from) < m)
        return nullptr;
    if (m == 1)
        return static_cast<const char*>(std::memchr(from, needle[0], size_t(to - from)));
    const char* lastStart = to - m;
    const char* at = from;
#ifdef __SSE2__
    // Reads up to 15 bytes past `to`, which the buffer's padding allows; places past the last start are dropped.
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[m - 1]);
    for (; at <= lastStart; at += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + m - 1));
        unsigned candidates =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        if (lastStart - at < 15)
            candidates &= (2u << (lastStart - at)) - 1;
        while (candidates) {
            const int bit = __builtin_ctz(candidates);
            if (std::memcmp(at + bit + 1, needle.data() + 1, m - 2) == 0)
                return at + bit;
            candidates &= candidates - 1;
        }
    }
#else
    for (; at <= lastStart; ++at) {
        if (at[0] == needle[0] && at[m - 1] == needle[m - 1] && std::memcmp(at + 1, needle.data() + 1, m - 2) == 0)
            return at;
    }
#endif
    return nullptr;
}

// UTF-16 units of the UTF-8 bytes [from, to).
qsizetype utf16Length(const char* from, const char* to)
{
    qsizetype units = 0;
    for (const char* p = from; p < to; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Whether a character may join the one before it into one character (a mark, a joiner, a Hangul jamo or syllable,
// anything outside the basic plane), or the one after it (a prepended mark). A field without any is made of
// characters that each stand alone, so a match in it starts and ends between two of them wherever it lies.
bool mayJoin(char32_t c)
{
    if (c < 0x300)
        return false;
    if (c >= 0x10000 || (c >= 0x1100 && c <= 0x11FF) || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) ||
        c == 0x0D4E || c == 0xFF9E || c == 0xFF9F)
        return true;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
        return true;
    default:
        return false;
    }
}

template <typename Item> const QString& fieldOf(const Item& s, int field)
{
    return field == 0 ? s.abbreviation : field == 1 ? s.name : s.text;
}

} // namespace

// The query as the fields are kept: composed, folded, as UTF-8, with the mask of its characters.
struct SearchQuery
{
    explicit SearchQuery(const QString& trimmed)
        : composed(SearchRanking::composedForm(trimmed))
        , matcher(trimmed)
    {
        encodable = forEachCodePoint(composed, [this](char32_t c) {
            const char32_t f = folded(c);
            appendUtf8(bytes, f);
            mask |= maskBit(f);
        });
        const char16_t first = composed.isEmpty() ? 0 : composed.at(0).unicode();
        maskDecides = composed.size() == 1 &&
            ((first >= u'a' && first <= u'z') || (first >= u'A' && first <= u'Z') || (first >= u'0' && first <= u'9'));
    }

    QString composed;
    SearchRanking::Matcher matcher;
    std::string bytes;
    quint64 mask = 0;
    bool encodable = false; // false with a lone surrogate: every snippet is matched as the Matcher does
    // One letter or digit: it has a bit of its own, so a field's mask alone says whether the field holds it, and
    // where the field is below U+0300 every place is between two characters.
    bool maskDecides = false;
};

template <typename Item>
SearchIndexOf<Item>::SearchIndexOf(std::vector<const Item*> byName)
    : m_snippets(std::move(byName))
{
    size_t bytes = 0;
    for (const Item* s : m_snippets)
        bytes += size_t(s->abbreviation.size() + s->name.size() + s->text.size()) + 3;
    m_bytes.reserve(bytes + bytes / 8 + padding);
    m_starts.reserve(3 * m_snippets.size() + 1);
    m_masks.reserve(3 * m_snippets.size());
    m_flags.reserve(m_snippets.size());
    for (const Item* s : m_snippets)
        add(*s);
    m_starts.push_back(quint32(m_bytes.size()));
    m_bytes.append(padding, fieldEnd); // what the search reads past the last field
    m_bytes.shrink_to_fit();
}

template <typename Item> void SearchIndexOf<Item>::add(const Item& snippet)
{
    quint8 flags = 0;
    for (int field = 0; field < 3; ++field) {
        quint64 mask = 0;
        bool complex = false;
        m_starts.push_back(quint32(m_bytes.size()));
        if (!appendField(fieldOf(snippet, field), mask, complex))
            flags |= Unencodable;
        if (complex)
            flags |= quint8(1 << field);
        m_masks.push_back(mask);
    }
    m_flags.push_back(flags);
}

template <typename Item> bool SearchIndexOf<Item>::appendField(const QString& text, quint64& mask, bool& complex)
{
    if (appendAscii(text, mask)) {
        m_bytes.push_back(fieldEnd);
        return true;
    }
    const QString composed = SearchRanking::composedForm(text);
    const bool encodable = forEachCodePoint(composed, [&](char32_t c) {
        complex = complex || mayJoin(c);
        const char32_t f = folded(c);
        appendUtf8(m_bytes, f);
        mask |= maskBit(f);
    });
    m_bytes.push_back(fieldEnd);
    return encodable;
}

// Most fields are ASCII: folded a unit at a time, with nothing to compose and no character of more than one unit.
template <typename Item> bool SearchIndexOf<Item>::appendAscii(const QString& text, quint64& mask)
{
    const QChar* units = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (units[i].unicode() >= 0x80)
            return false;
    }
    const size_t at = m_bytes.size();
    m_bytes.resize(at + size_t(size));
    char* out = m_bytes.data() + at;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = units[i].unicode();
        const char c = char(u >= u'A' && u <= u'Z' ? u + 32 : u);
        out[i] = c;
        mask |= maskBit(char32_t(c));
    }
    return true;
}

template <typename Item> const std::vector<const Item*>& SearchIndexOf<Item>::results(const QString& query)
{
    const QString trimmed = SearchRanking::trimmedQuery(query);
    if (trimmed.isEmpty()) {
        m_hasLast = false;
        m_lastResults.clear();
        return m_snippets;
    }
    const Query q(trimmed);
    if (m_hasLast && q.composed == m_lastQuery)
        return m_lastResults;

    const bool narrowing = narrows(q.composed);
    std::vector<quint32> matches;
    std::vector<const Item*> ranks[3];
    const auto visit = [&](size_t entry) {
        const int rank = rankOf(entry, q);
        if (rank < 0)
            return;
        matches.push_back(quint32(entry));
        ranks[rank].push_back(m_snippets[entry]);
    };
    if (narrowing) {
        for (const quint32 entry : m_lastMatches)
            visit(entry);
    } else {
        for (size_t entry = 0; entry < m_snippets.size(); ++entry)
            visit(entry);
    }

    m_lastResults.clear();
    m_lastResults.reserve(matches.size());
    for (const auto& rank : ranks)
        m_lastResults.insert(m_lastResults.end(), rank.begin(), rank.end());
    m_hasLast = true;
    m_lastQuery = q.composed;
    m_lastMatches = std::move(matches);
    return m_lastResults;
}

// A query that is the last one with more at its end finds only snippets that the last one found: where the longer
// query matches, the shorter one matches at the same place, and it ends there between two characters because the
// next one is below U+0300, which never joins what goes before it.
template <typename Item> bool SearchIndexOf<Item>::narrows(const QString& composed) const
{
    return m_hasLast && composed.size() > m_lastQuery.size() && composed.startsWith(m_lastQuery) &&
        composed.at(m_lastQuery.size()).unicode() < 0x300;
}

// 0 for the abbreviation, 1 for the name, 2 for the text; -1 when the snippet does not match.
template <typename Item> int SearchIndexOf<Item>::rankOf(size_t entry, const Query& query) const
{
    if (!query.encodable || (m_flags[entry] & Unencodable)) {
        const Item& s = *m_snippets[entry];
        for (int field = 0; field < 3; ++field) {
            if (query.matcher.isIn(SearchRanking::PreparedText(fieldOf(s, field))))
                return field;
        }
        return -1;
    }
    for (int field = 0; field < 3; ++field) {
        if ((query.mask & ~m_masks[3 * entry + size_t(field)]) == 0 && matchesField(entry, field, query))
            return field;
    }
    return -1;
}

template <typename Item> bool SearchIndexOf<Item>::matchesField(size_t entry, int field, const Query& query) const
{
    const size_t k = 3 * entry + size_t(field);
    const char* begin = m_bytes.data() + m_starts[k];
    const char* end = m_bytes.data() + m_starts[k + 1] - 1;
    const bool complex = m_flags[entry] & (1 << field);
    if (query.maskDecides && !complex)
        return true; // the caller found the query's bit in the field's mask
    for (const char* at = findBytes(begin, end, query.bytes); at; at = findBytes(at + 1, end, query.bytes)) {
        if (!complex || isWholeCharacters(entry, field, at - begin, query))
            return true;
    }
    return false;
}

// Whether the match at `byteOffset` of a field begins and ends between characters of its composed text.
template <typename Item>
bool SearchIndexOf<Item>::isWholeCharacters(size_t entry, int field, qsizetype byteOffset, const Query& query) const
{
    const QString text = SearchRanking::composedForm(fieldOf(*m_snippets[entry], field));
    const char* begin = m_bytes.data() + m_starts[3 * entry + size_t(field)];
    const qsizetype at = utf16Length(begin, begin + byteOffset);
    return SearchRanking::isCharacterBoundary(text, at) &&
        SearchRanking::isCharacterBoundary(text, at + query.composed.size());
}

template class SearchIndexOf<Snippet>;
template class SearchIndexOf<SearchEntry>;

} // namespace zv
