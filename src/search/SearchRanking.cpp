#include "SearchRanking.h"

#include "SearchIndex.h"
#include "core/NameCollator.h"

#include <QTextBoundaryFinder>

#include <unicode/unorm2.h>

#include <algorithm>
#include <functional>

namespace zv::SearchRanking {

namespace {

bool isComposed(const QString& s)
{
    // Nearly every stored text is already composed; ICU's quick check says so without building a copy.
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status))
        return false;
    const auto* units = reinterpret_cast<const UChar*>(s.constData());
    const int32_t span = unorm2_spanQuickCheckYes(nfc, units, int32_t(s.size()), &status);
    return U_SUCCESS(status) && span == s.size();
}

// Sort keys once per snippet instead of a collation per comparison: a large library sorts in a few milliseconds.
template <typename Item, typename Less>
void sortWithKeys(std::vector<Item>& items, const std::function<const QString&(const Item&)>& name, Less less)
{
    const NameCollator collator;
    struct Keyed
    {
        Item item;
        QByteArray key;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    for (const Item& item : items)
        keyed.push_back({item, collator.sortKey(name(item))});
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) { return less(a, b); });
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = keyed[i].item;
}

// The case folding of Qt's case-insensitive search, one UTF-16 unit at a time.
inline char16_t foldedUnit(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
    return c.toCaseFolded().unicode();
}

bool isQueryWhitespace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QString composedForm(const QString& s)
{
    return isComposed(s) ? s : s.normalized(QString::NormalizationForm_C);
}

bool isCharacterBoundary(const QString& s, qsizetype position)
{
    if (position <= 0 || position >= s.size() || s.at(position).unicode() < 0x300)
        return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

QString trimmedQuery(const QString& query)
{
    qsizetype start = 0;
    qsizetype end = query.size();
    while (start < end && isQueryWhitespace(query.at(start)))
        ++start;
    while (end > start && isQueryWhitespace(query.at(end - 1)))
        --end;
    return query.mid(start, end - start);
}

PreparedText::PreparedText(const QString& text)
    : composed(composedForm(text))
    , folded(composed) // shares the composed text until a unit changes
{
    for (qsizetype i = 0; i < composed.size(); ++i) {
        const QChar c = composed.at(i);
        if (c.isSurrogate()) {
            hasSurrogates = true;
            folded.clear();
            return;
        }
        if (const char16_t f = foldedUnit(c); f != c.unicode())
            folded[i] = QChar(f);
    }
}

Matcher::Matcher(const QString& query)
    : m_query(composedForm(query))
    , m_folded(m_query.toCaseFolded())
{ }

// With the field folded once per library, a search is a plain one of the folded query: the same folding as Qt's
// case-insensitive search, unit by unit, without folding the field again on every keystroke.
qsizetype Matcher::find(const PreparedText& field, qsizetype from) const
{
    if (field.hasSurrogates)
        return findWithSurrogates(field.composed, from);
    return QStringView(field.folded).indexOf(QStringView(m_folded), from);
}

// Qt's case-insensitive search folds both texts on every call; a scan for the query's first folded unit skips most
// of a field. Surrogate pairs go to Qt.
qsizetype Matcher::findWithSurrogates(const QString& text, qsizetype from) const
{
    const qsizetype n = m_folded.size();
    if (n == 0)
        return from <= text.size() ? from : -1;
    const QChar* t = text.constData();
    const QChar* q = m_folded.constData();
    for (qsizetype i = from; i + n <= text.size(); ++i) {
        if (t[i].isSurrogate())
            return text.indexOf(m_query, i, Qt::CaseInsensitive);
        if (foldedUnit(t[i]) != q[0].unicode())
            continue;
        qsizetype k = 1;
        while (k < n && !t[i + k].isSurrogate() && foldedUnit(t[i + k]) == q[k].unicode())
            ++k;
        if (k == n)
            return i;
        if (t[i + k].isSurrogate())
            return text.indexOf(m_query, i, Qt::CaseInsensitive);
    }
    return -1;
}

bool Matcher::isIn(const PreparedText& field) const
{
    const QString& text = field.composed;
    for (qsizetype at = find(field, 0); at >= 0; at = find(field, at + 1)) {
        if (isCharacterBoundary(text, at) && isCharacterBoundary(text, at + m_query.size()))
            return true;
    }
    return false;
}

void sortByName(std::vector<const Snippet*>& snippets)
{
    sortWithKeys<const Snippet*>(
        snippets, [](const Snippet* const& s) -> const QString& { return s->name; },
        [](const auto& a, const auto& b) { return a.key < b.key; });
}

std::vector<const Snippet*> nameOrder(const std::vector<Snippet>& library)
{
    std::vector<const Snippet*> out;
    out.reserve(library.size());
    for (const Snippet& s : library)
        out.push_back(&s);
    sortByName(out);
    return out;
}

std::vector<const SearchEntry*> nameOrder(const std::vector<SearchEntry>& entries)
{
    std::vector<const SearchEntry*> out;
    out.reserve(entries.size());
    for (const SearchEntry& e : entries)
        out.push_back(&e);
    sortWithKeys<const SearchEntry*>(
        out, [](const SearchEntry* const& e) -> const QString& { return e->name; },
        [](const auto& a, const auto& b) { return a.key < b.key; });
    return out;
}

std::vector<const Snippet*> results(const std::vector<Snippet>& library, const QString& query)
{
    return SearchIndex(nameOrder(library)).results(query);
}

} // namespace zv::SearchRanking
