// The search panel ranks the library on every keystroke; this is the cost of one ranking, and of what it prepares
// once per change of the library.
#include "BenchStall.h"
#include "core/QtScheduler.h"
#include "core/SequentialWorker.h"
#include "expansion/SnippetSource.h"
#include "platform/Sound.h"
#include "search/SearchIndex.h"
#include "search/SearchModel.h"
#include "search/SearchRanking.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace zv;

namespace {

std::vector<Snippet> makeLibrary(int count)
{
    const QStringList words = {QStringLiteral("Invoice"),   QStringLiteral("Réunion"), QStringLiteral("address"),
                               QStringLiteral("Signature"), QStringLiteral("meeting"), QStringLiteral("Überweisung")};
    std::vector<Snippet> library;
    library.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        Snippet s;
        s.id = QStringLiteral("5E6F7081-4444-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        s.name = QStringLiteral("%1 snippet %2").arg(words[i % words.size()]).arg(i);
        s.abbreviation = QStringLiteral(";%1%2").arg(words[(i / 7) % words.size()].left(3).toLower()).arg(i);
        s.text = QStringLiteral("Dear customer,\nthank you for order %1. Délivery {date} — {cursor}\nRegards, %2")
                     .arg(i)
                     .arg(words[(i / 3) % words.size()]);
        library.push_back(std::move(s));
    }
    return library;
}

// Successive queries as a user types them, from the empty field on; the panel keeps its index while the library is
// unchanged, as here, and each key searches among what the one before found.
void rankPerKeystroke(benchmark::State& state)
{
    const std::vector<Snippet> snippets = makeLibrary(int(state.range(0)));
    SearchIndex index(SearchRanking::nameOrder(snippets));
    const QString typed = QStringLiteral("réunion 42");
    qsizetype length = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.results(typed.left(length)));
        length = (length + 1) % (typed.size() + 1);
    }
}

// One key of that typing: the query of range(1) characters after the one a character shorter.
void rankKey(benchmark::State& state)
{
    const std::vector<Snippet> snippets = makeLibrary(int(state.range(0)));
    SearchIndex index(SearchRanking::nameOrder(snippets));
    const QString typed = QStringLiteral("réunion 42");
    const qsizetype length = state.range(1);
    for (auto _ : state) {
        state.PauseTiming();
        index.results(QString());
        index.results(typed.left(length - 1));
        state.ResumeTiming();
        benchmark::DoNotOptimize(index.results(typed.left(length)));
    }
}

// Once per change of the library: every snippet in name order.
void nameOrder(benchmark::State& state)
{
    const std::vector<Snippet> library = makeLibrary(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchRanking::nameOrder(library));
}

// Also once per change: the index, every snippet's fields composed and case-folded.
void prepare(benchmark::State& state)
{
    const std::vector<Snippet> snippets = makeLibrary(int(state.range(0)));
    const std::vector<const Snippet*> byName = SearchRanking::nameOrder(snippets);
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchIndex(byName));
}

// One query typed into an empty field (or pasted): the whole library is searched.
void rankQuery(benchmark::State& state, const char* query)
{
    const std::vector<Snippet> snippets = makeLibrary(int(state.range(0)));
    SearchIndex index(SearchRanking::nameOrder(snippets));
    const QString q = QString::fromUtf8(query);
    for (auto _ : state) {
        state.PauseTiming();
        index.results(QString()); // forgets the last query
        state.ResumeTiming();
        benchmark::DoNotOptimize(index.results(q));
    }
}

struct Library final : SnippetSource
{
    const std::vector<Snippet>& snippets() const override { return list; }
    quint64 generation() const override { return changes; }
    std::vector<Snippet> list;
    quint64 changes = 1;
};

struct Silent final : Sound
{
    bool play(const QString&) override { return true; }
};

// The panel opened after a change of the library, until its index of the library is ready: the main thread's longest
// stall. Second argument: 0 makes the index on the main thread (as before), 1 on the background queue.
void indexStall(benchmark::State& state)
{
    Library library;
    library.list = makeLibrary(int(state.range(0)));
    Silent sound;
    QtScheduler scheduler;
    SequentialWorker background;
    SearchModel model(library, sound);
    if (state.range(1))
        model.setBackground(&scheduler, &background);
    for (auto _ : state) {
        ++library.changes;
        const bench::StallWatch stalls;
        bool opened = false;
        QTimer::singleShot(0, [&] {
            model.reset();
            opened = true;
        });
        while (!opened || model.isIndexing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.counters["mainStallMs"] = stalls.longestMs();
        state.counters["results"] = double(model.results().size());
    }
}

} // namespace

BENCHMARK(indexStall)
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 1}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(rankPerKeystroke)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(rankKey)->ArgsProduct({{100'000, 1'000'000}, {1, 2, 3, 8}})->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(nameOrder)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(prepare)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankQuery, one_letter, "e")
    ->Iterations(20)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankQuery, rare_word, "Überweisung snippet 4")
    ->Iterations(20)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankQuery, no_match, "zzz")
    ->Iterations(20)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
