// Per-key cost of the abbreviation matcher, which runs on every key press of the desktop, and the cost of
// rebuilding its list, which the expander does every two seconds.
#include "expansion/AbbreviationMatcher.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <random>

using namespace zv;

namespace {

// Abbreviations as people make them: a few letters, often behind a sign that prose never has.
QStringList makeAbbreviations(int count)
{
    std::mt19937 random(42);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::uniform_int_distribution<int> length(2, 8);
    const QString signs = QStringLiteral(";:/!,.");
    QStringList result;
    for (int i = 0; i < count; ++i) {
        QString abbreviation;
        if (i % 2 == 0)
            abbreviation += signs[i / 2 % signs.size()];
        for (int n = length(random); n > 0; --n)
            abbreviation += QChar(letter(random));
        result.append(abbreviation);
    }
    return result;
}

// Typing: words of random letters with spaces between them, one key press per character.
QStringList makeKeys(int count)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> letter('a', 'z');
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys.append(i % 6 == 5 ? QStringLiteral(" ") : QString(QChar(letter(random))));
    return keys;
}

void feedKeys(benchmark::State& state, AbbreviationMatcher& matcher, const QStringList& keys)
{
    qsizetype i = 0;
    int matches = 0;
    for (auto _ : state) {
        matches += matcher.feed(keys[i]).has_value();
        i = (i + 1) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["matches"] = matches;
}

void BM_Feed(benchmark::State& state)
{
    AbbreviationMatcher matcher;
    matcher.setAbbreviations(makeAbbreviations(int(state.range(0))));
    feedKeys(state, matcher, makeKeys(4096));
}
BENCHMARK(BM_Feed)->Arg(10)->Arg(1000)->Arg(10000);

// The longest walk: every key extends a run of equal letters, and abbreviations end with up to 31 of them.
void BM_FeedLongestWalk(benchmark::State& state)
{
    QStringList abbreviations = makeAbbreviations(10000 - 31);
    for (int k = 1; k <= 31; ++k)
        abbreviations.append(QStringLiteral("B") + QString(k, QLatin1Char('A')));
    AbbreviationMatcher matcher;
    matcher.setAbbreviations(abbreviations);
    feedKeys(state, matcher, QStringList(4096, QStringLiteral("A")));
}
BENCHMARK(BM_FeedLongestWalk);

// Keys outside the simple range (accents typed on their own, emoji) take the path that splits characters again.
void BM_FeedComposed(benchmark::State& state)
{
    AbbreviationMatcher matcher;
    matcher.setAbbreviations(makeAbbreviations(int(state.range(0))));
    QStringList keys;
    for (int i = 0; i < 4096; ++i)
        keys.append(i % 3 == 2 ? QStringLiteral("\u0301") : (i % 7 == 0 ? QStringLiteral("👍") : QStringLiteral("e")));
    feedKeys(state, matcher, keys);
}
BENCHMARK(BM_FeedComposed)->Arg(10000);

// A changed library: the list is built again from scratch.
void BM_SetAbbreviations(benchmark::State& state)
{
    const QStringList lists[2] = {makeAbbreviations(int(state.range(0))),
                                  makeAbbreviations(int(state.range(0))) + QStringList {QStringLiteral(";new")}};
    AbbreviationMatcher matcher;
    int i = 0;
    for (auto _ : state)
        matcher.setAbbreviations(lists[i++ % 2]);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SetAbbreviations)->Arg(10000)->Unit(benchmark::kMillisecond);

// The size of the trie for a library of abbreviations as snippets have them (";" and a name with a number, which
// share their endings little), and the time to build it once.
void BM_TrieSize(benchmark::State& state)
{
    QStringList abbreviations;
    for (int i = 0; i < state.range(0); ++i)
        abbreviations << QStringLiteral(";s%1").arg(i);
    AbbreviationMatcher matcher;
    for (auto _ : state) {
        AbbreviationMatcher fresh;
        fresh.setAbbreviations(abbreviations);
        state.PauseTiming();
        matcher = std::move(fresh);
        state.ResumeTiming();
    }
    state.counters["nodes"] = double(matcher.trieNodes());
    state.counters["slots"] = double(matcher.edgeSlots());
    state.counters["table_MiB"] = double(matcher.edgeSlots()) * 12 / (1 << 20);
}
BENCHMARK(BM_TrieSize)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The periodic refresh of an unchanged library.
void BM_SetAbbreviationsUnchanged(benchmark::State& state)
{
    const QStringList abbreviations = makeAbbreviations(int(state.range(0)));
    AbbreviationMatcher matcher;
    matcher.setAbbreviations(abbreviations);
    for (auto _ : state) {
        QStringList copy = abbreviations; // as a fresh list from the library would be
        copy.detach();
        matcher.setAbbreviations(copy);
    }
}
BENCHMARK(BM_SetAbbreviationsUnchanged)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
