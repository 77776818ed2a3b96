#include "AbbreviationMatcher.h"

#include "core/Memory.h"
#include "core/Text.h"

#include <QSet>

#include <algorithm>
#include <numeric>

namespace zv {

namespace {

// A unit that is a whole character on its own, is its own NFC form, and never joins a neighbour of the same
// kind into one character: no combining marks, joiners or prepended marks lie below U+0300.
bool isSimpleUnit(char16_t unit)
{
    return (unit >= 0x20 && unit < 0x7F) || (unit >= 0xA0 && unit < 0x300);
}

// Line breaks, tabs and the other control characters end a word.
bool breaksWord(const QString& text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

} // namespace

// The trie of no abbreviations: its root alone and an empty edge table, so a matcher never given a list matches
// nothing rather than reading a table that was never built.
AbbreviationMatcher::AbbreviationMatcher()
    : m_trie(build({}))
{ }

void AbbreviationMatcher::setAbbreviations(const QStringList& abbreviations)
{
    // The expander hands in the same list every two seconds while the library does not change.
    if (isBuiltOf(*m_trie, abbreviations))
        return;
    setTrie(build(abbreviations));
}

std::shared_ptr<const AbbreviationMatcher::Trie> AbbreviationMatcher::build(const QStringList& abbreviations)
{
    return std::make_shared<const Trie>(abbreviations);
}

bool AbbreviationMatcher::isBuiltOf(const Trie& trie, const QStringList& abbreviations)
{
    return abbreviations == trie.m_given;
}

std::shared_ptr<const AbbreviationMatcher::Trie> AbbreviationMatcher::setTrie(std::shared_ptr<const Trie> trie)
{
    std::shared_ptr<const Trie> previous = std::exchange(m_trie, std::move(trie));
    recomputeSymbols();
    return previous;
}

const QStringList& AbbreviationMatcher::abbreviations() const
{
    return m_trie->m_abbreviations;
}

size_t AbbreviationMatcher::trieNodes() const
{
    return m_trie->m_terminal.size();
}

size_t AbbreviationMatcher::edgeSlots() const
{
    return m_trie->m_edges.slots();
}

AbbreviationMatcher::Trie::Trie(const QStringList& abbreviations)
    : m_given(abbreviations)
{
    // The characters of all entries in one array, and an entry as its place in it: a library of thousands of
    // snippets would otherwise allocate as many small arrays.
    struct Entry
    {
        qsizetype given;
        size_t first;
        size_t count;
    };
    std::vector<Symbol> characters;
    characters.reserve(std::accumulate(abbreviations.begin(), abbreviations.end(), size_t(0),
                                       [](size_t sum, const QString& a) { return sum + size_t(a.size()); }));
    std::vector<Entry> entries;
    entries.reserve(size_t(abbreviations.size()));
    m_multiUnitSymbols.clear();
    size_t matchable = 0;
    for (qsizetype i = 0; i < abbreviations.size(); ++i) {
        if (abbreviations[i].size() < 2)
            continue;
        const size_t first = characters.size();
        appendCharacters(abbreviations[i], characters);
        const size_t count = characters.size() - first;
        if (count < 2) {
            characters.resize(first);
            continue;
        }
        entries.push_back({i, first, count});
        if (count <= size_t(maxTyped))
            matchable += count;
    }

    // Each entry once, the first of canonically equal ones: the same characters end at the same node of the trie.
    // Longer ones can never match (the typed text holds at most maxTyped characters) and stay out of it. Entries
    // share the nodes of their common endings, so the trie has from one node per entry to one per character: the
    // table starts at the fewest and grows, rather than taking room for every character at once.
    m_terminal.assign(1, -1);
    m_edges.reset(std::min(matchable, entries.size()));
    std::vector<const Entry*> kept;
    kept.reserve(entries.size());
    QSet<QString> unmatchable;
    for (const Entry& entry : entries) {
        const bool fresh = entry.count <= size_t(maxTyped)
            ? add(characters.data() + entry.first, entry.count, int(kept.size()))
            : addUnmatchable(abbreviations[entry.given], unmatchable);
        if (fresh)
            kept.push_back(&entry);
    }

    // Longest first, ties in the given order; the trie names the entries by their place in that order.
    std::vector<int> order(kept.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return kept[a]->count > kept[b]->count; });
    std::vector<int> place(kept.size());
    m_abbreviations.clear();
    m_abbreviations.reserve(qsizetype(kept.size()));
    for (size_t i = 0; i < order.size(); ++i) {
        place[size_t(order[i])] = int(i);
        m_abbreviations.append(abbreviations[kept[size_t(order[i])]->given]);
    }
    for (int& terminal : m_terminal) {
        if (terminal >= 0)
            terminal = place[size_t(terminal)];
    }
}

// The characters of an abbreviation in canonical form.
void AbbreviationMatcher::Trie::appendCharacters(const QString& abbreviation, std::vector<Symbol>& out)
{
    if (std::all_of(abbreviation.begin(), abbreviation.end(), [](QChar c) { return isSimpleUnit(c.unicode()); })) {
        for (QChar c : abbreviation)
            out.push_back(c.unicode());
        return;
    }
    for (const QString& character : text::graphemes(text::nfc(abbreviation)))
        out.push_back(internSymbol(character));
}

// False when the same characters were added before.
bool AbbreviationMatcher::Trie::add(const Symbol* characters, size_t count, int index)
{
    int node = 0;
    for (size_t i = count; i-- > 0;) {
        const int added = int(m_terminal.size());
        node = m_edges.findOrAdd(node, characters[i], added);
        if (node == added)
            m_terminal.push_back(-1);
    }
    if (m_terminal[size_t(node)] >= 0)
        return false;
    m_terminal[size_t(node)] = index;
    return true;
}

bool AbbreviationMatcher::Trie::addUnmatchable(const QString& abbreviation, QSet<QString>& seen)
{
    const qsizetype before = seen.size();
    seen.insert(text::nfc(abbreviation));
    return seen.size() > before;
}

AbbreviationMatcher::Symbol AbbreviationMatcher::Trie::internSymbol(const QString& grapheme)
{
    if (grapheme.size() == 1)
        return grapheme.at(0).unicode();
    auto it = m_multiUnitSymbols.constFind(grapheme);
    if (it != m_multiUnitSymbols.constEnd())
        return *it;
    const Symbol symbol = 0x10000 + Symbol(m_multiUnitSymbols.size());
    m_multiUnitSymbols.insert(grapheme, symbol);
    return symbol;
}

AbbreviationMatcher::Symbol AbbreviationMatcher::symbolOf(const QString& grapheme) const
{
    if (grapheme.size() == 1)
        return grapheme.at(0).unicode();
    return m_trie->m_multiUnitSymbols.value(grapheme, unknownSymbol);
}

void AbbreviationMatcher::recomputeSymbols()
{
    qsizetype offset = m_typedStart;
    for (int i = m_first; i < m_first + m_count; ++i) {
        m_symbols[size_t(i)] = symbolOf(m_typedText.mid(offset, m_lengths[size_t(i)]));
        offset += m_lengths[size_t(i)];
    }
}

std::optional<QString> AbbreviationMatcher::feed(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    if (breaksWord(text)) {
        reset();
        return std::nullopt;
    }
    if (!appendFast(text))
        appendSlow(text);
    const std::optional<int> match = longestMatch();
    if (!match)
        return std::nullopt;
    reset();
    return m_trie->m_abbreviations.at(*match);
}

bool AbbreviationMatcher::appendFast(const QString& text)
{
    if (m_count > 0) {
        const size_t last = size_t(m_first + m_count - 1);
        if (m_lengths[last] != 1 || !isSimpleUnit(char16_t(m_symbols[last])))
            return false;
    }
    for (QChar c : text) {
        if (!isSimpleUnit(c.unicode()))
            return false;
    }
    m_typedText.append(text);
    for (QChar c : text)
        pushCharacter(c.unicode(), 1);
    return true;
}

// Anything else is joined to what was typed and split again, because the new text may extend the last
// character (a combining accent typed on its own, a Hangul jamo, an emoji modifier).
void AbbreviationMatcher::appendSlow(const QString& text)
{
    const QStringList characters = text::graphemes(typed() + text);
    const qsizetype first = std::max<qsizetype>(0, characters.size() - maxTyped);
    reset();
    for (qsizetype i = first; i < characters.size(); ++i) {
        const QString character = text::nfc(characters[i]);
        m_typedText.append(character);
        pushCharacter(symbolOf(character), int(character.size()));
    }
}

void AbbreviationMatcher::pushCharacter(Symbol symbol, int length)
{
    if (m_first + m_count == window) {
        std::copy(m_symbols.begin() + m_first, m_symbols.end(), m_symbols.begin());
        std::copy(m_lengths.begin() + m_first, m_lengths.end(), m_lengths.begin());
        m_first = 0;
    }
    m_symbols[size_t(m_first + m_count)] = symbol;
    m_lengths[size_t(m_first + m_count)] = length;
    if (++m_count > maxTyped) {
        m_typedStart += m_lengths[size_t(m_first)];
        ++m_first;
        --m_count;
        if (m_typedStart > 4 * maxTyped) {
            m_typedText.remove(0, m_typedStart);
            m_typedStart = 0;
        }
    }
}

std::optional<int> AbbreviationMatcher::longestMatch() const
{
    const Trie& trie = *m_trie;
    std::optional<int> best;
    int node = 0;
    for (int i = m_first + m_count - 1; i >= m_first; --i) {
        node = trie.m_edges.find(node, m_symbols[size_t(i)]);
        if (node < 0)
            break;
        if (trie.m_terminal[size_t(node)] >= 0)
            best = trie.m_terminal[size_t(node)];
    }
    return best;
}

void AbbreviationMatcher::removeLast()
{
    if (m_count == 0)
        return;
    --m_count;
    m_typedText.chop(m_lengths[size_t(m_first + m_count)]);
}

void AbbreviationMatcher::reset()
{
    m_typedText.clear();
    m_typedStart = 0;
    m_first = 0;
    m_count = 0;
}

void AbbreviationMatcher::EdgeTable::reset(size_t expected)
{
    size_t capacity = 16;
    int shift = 60;
    while (capacity < expected * 2) {
        capacity <<= 1;
        --shift;
    }
    m_slots.clear();
    m_slots.reserve(capacity);
    memory::mapAhead(m_slots.data(), capacity * sizeof(Slot));
    m_slots.resize(capacity);
    m_mask = capacity - 1;
    m_shift = shift;
    m_size = 0;
}

int AbbreviationMatcher::EdgeTable::findOrAdd(int from, Symbol symbol, int to)
{
    if ((m_size + 1) * 2 > m_slots.size())
        grow();
    size_t i = slotOf(quint32(from), symbol);
    for (; m_slots[i].from != empty; i = (i + 1) & m_mask) {
        if (m_slots[i].from == quint32(from) && m_slots[i].symbol == symbol)
            return m_slots[i].to;
    }
    m_slots[i] = {quint32(from), symbol, to};
    ++m_size;
    return to;
}

void AbbreviationMatcher::EdgeTable::grow()
{
    const std::vector<Slot> old = std::move(m_slots);
    reset(std::max<size_t>(old.size(), 8));
    for (const Slot& slot : old) {
        if (slot.from != empty)
            findOrAdd(int(slot.from), slot.symbol, slot.to);
    }
}

} // namespace zv
