// The search panel ranks the whole library anew on every keystroke; this is the cost of one ranking, and of what
// it prepares once per change of the library.
#include "search/SearchRanking.h"

#include <QStringList>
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

// Successive queries as a user types them, from the empty field on; the panel keeps the name order and the prepared
// fields while the library is unchanged, as here.
void rankPerKeystroke(benchmark::State& state)
{
    const std::vector<Snippet> snippets = makeLibrary(int(state.range(0)));
    const std::vector<SearchRanking::Entry> library = SearchRanking::prepare(SearchRanking::nameOrder(snippets));
    const QString typed = QStringLiteral("réunion 42");
    qsizetype length = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SearchRanking::results(library, typed.left(length)));
        length = (length + 1) % (typed.size() + 1);
    }
}

// Once per change of the library: every snippet in name order.
void nameOrder(benchmark::State& state)
{
    const std::vector<Snippet> library = makeLibrary(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchRanking::nameOrder(library));
}

// Also once per change: every snippet's fields composed and case-folded.
void prepare(benchmark::State& state)
{
    const std::vector<Snippet> snippets = makeLibrary(int(state.range(0)));
    const std::vector<const Snippet*> byName = SearchRanking::nameOrder(snippets);
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchRanking::prepare(byName));
}

void rankQuery(benchmark::State& state, const char* query)
{
    const std::vector<Snippet> snippets = makeLibrary(10'000);
    const std::vector<SearchRanking::Entry> library = SearchRanking::prepare(SearchRanking::nameOrder(snippets));
    const QString q = QString::fromUtf8(query);
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchRanking::results(library, q));
}

} // namespace

BENCHMARK(rankPerKeystroke)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(nameOrder)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(prepare)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankQuery, one_letter, "e")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankQuery, rare_word, "Überweisung snippet 4")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankQuery, no_match, "zzz")->Unit(benchmark::kMillisecond);
