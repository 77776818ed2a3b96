#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

// Remembers the last characters the user typed and recognises the key press that completes an abbreviation.
// Characters are grapheme clusters compared under canonical equivalence. The abbreviations are kept in a trie of
// their reversed characters, so one key press costs at most `maxTyped` steps however large the library is.
class AbbreviationMatcher
{
public:
    static constexpr int maxTyped = 32;

    AbbreviationMatcher();

    // Keeps the entries of at least two characters, each once, longest first (ties in the given order).
    void setAbbreviations(const QStringList& abbreviations);
    // The abbreviations made ready to match: built on any thread (a large library's take a while), then handed to
    // the matcher, which shares it and never changes it.
    class Trie;
    static std::shared_ptr<const Trie> build(const QStringList& abbreviations);
    // Whether `trie` was built of exactly this list.
    static bool isBuiltOf(const Trie& trie, const QStringList& abbreviations);
    // Matches with `trie` from now on, the characters typed so far included; gives back the one it replaces.
    std::shared_ptr<const Trie> setTrie(std::shared_ptr<const Trie> trie);
    const std::shared_ptr<const Trie>& trie() const { return m_trie; }
    // Appends the text of one key press; returns the longest abbreviation the typed text now ends with.
    std::optional<QString> feed(const QString& text);
    // Removes the last typed character (nothing when none was typed).
    void removeLast();
    void reset();

    QString typed() const { return m_typedText.mid(m_typedStart); }
    bool isEmpty() const { return m_count == 0; }
    const QStringList& abbreviations() const;
    // The trie's size: its nodes, and the slots of the table of its edges (one edge leads to each node but the root).
    size_t trieNodes() const;
    size_t edgeSlots() const;

private:
    using Symbol = quint32;
    static constexpr Symbol unknownSymbol = 0xFFFFFFFF;

    // Trie edges (node, symbol) → node in one flat open-addressing table: a lookup is a multiply and, almost
    // always, one cache line, whatever the size of the library. It grows with what it holds and is at most half
    // full, so it takes two to four slots of 12 bytes per edge.
    class EdgeTable
    {
    public:
        void reset(size_t expected);
        int find(int from, Symbol symbol) const
        {
            for (size_t i = slotOf(quint32(from), symbol);; i = (i + 1) & m_mask) {
                const Slot& slot = m_slots[i];
                if (slot.from == quint32(from) && slot.symbol == symbol)
                    return slot.to;
                if (slot.from == empty)
                    return -1;
            }
        }
        // The node the edge leads to, adding it to `to` when absent.
        int findOrAdd(int from, Symbol symbol, int to);
        size_t slots() const { return m_slots.size(); }

    private:
        static constexpr quint32 empty = ~quint32(0);
        struct Slot
        {
            quint32 from = empty;
            Symbol symbol = 0;
            int to = 0;
        };
        size_t slotOf(quint32 from, Symbol symbol) const
        {
            return size_t((((quint64(from) << 32) | symbol) * 0x9E3779B97F4A7C15ULL) >> m_shift);
        }
        void grow();

        std::vector<Slot> m_slots;
        size_t m_mask = 0;
        int m_shift = 64;
        size_t m_size = 0;
    };

    bool appendFast(const QString& text);
    void appendSlow(const QString& text);
    void pushCharacter(Symbol symbol, int length);
    void recomputeSymbols();
    Symbol symbolOf(const QString& grapheme) const;
    std::optional<int> longestMatch() const;

    // Never empty: a matcher never given a list holds the trie of none.
    std::shared_ptr<const Trie> m_trie;

    // The typed text (NFC, character by character) from m_typedStart on; the symbol and UTF-16 length of each of
    // its characters from m_first on. Dropped characters are compacted away now and then, not on every key.
    static constexpr int window = 4 * maxTyped;
    QString m_typedText;
    qsizetype m_typedStart = 0;
    std::array<Symbol, window> m_symbols {};
    std::array<int, window> m_lengths {};
    int m_first = 0;
    int m_count = 0;
};

class AbbreviationMatcher::Trie
{
public:
    explicit Trie(const QStringList& abbreviations);

private:
    friend class AbbreviationMatcher;

    void appendCharacters(const QString& abbreviation, std::vector<Symbol>& out);
    Symbol internSymbol(const QString& grapheme);
    bool add(const Symbol* characters, size_t count, int index);
    static bool addUnmatchable(const QString& abbreviation, QSet<QString>& seen);

    QStringList m_given;
    QStringList m_abbreviations;

    // Node 0 is the root; an edge per (node, symbol); a node ending an abbreviation names it.
    std::vector<int> m_terminal;
    EdgeTable m_edges;
    // Characters of more than one UTF-16 unit get numbers above the UTF-16 range.
    QHash<QString, Symbol> m_multiUnitSymbols;
};

} // namespace zv
