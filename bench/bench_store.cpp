// The store's costs per user action on a large library: the load at start, one edit (merge check, encode,
// atomic write) and reading a large CSV file for import.
#include "BenchLibrary.h"
#include "core/Clock.h"
#include "core/Defaults.h"
#include "core/QtScheduler.h"
#include "library/CsvImport.h"
#include "library/SnippetStore.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

using namespace zv;

namespace {

struct StoreSetup
{
    QTemporaryDir dir;
    Defaults defaults;
    QtScheduler scheduler;
    SystemClock clock;
    std::unique_ptr<SnippetStore> store;

    explicit StoreSetup(int count)
    {
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("Snippets"));
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(QStringLiteral("zivadari.json")));
        file.open(QIODevice::WriteOnly);
        file.write(bench::plainLibrary(count).jsonData(true));
        file.close();
        store = std::make_unique<SnippetStore>(defaults, scheduler, clock, folder,
                                               QDir(dir.path()).filePath(QStringLiteral("state.json")),
                                               [] { return QStringLiteral(";"); });
    }
};

void load(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        StoreSetup setup(int(state.range(0)));
        state.ResumeTiming();
        setup.store->load(true);
        benchmark::DoNotOptimize(setup.store->library().snippets.size());
    }
}

void edit(benchmark::State& state)
{
    StoreSetup setup(int(state.range(0)));
    setup.store->load(true);
    Snippet snippet = setup.store->library().snippets.front();
    int n = 0;
    for (auto _ : state) {
        snippet.text = QStringLiteral("edit %1").arg(++n);
        setup.store->update(snippet);
    }
}

void csvRows(benchmark::State& state)
{
    QByteArray bytes = "abbreviation;name;text\n";
    for (int i = 0; i < state.range(0); ++i)
        bytes += QStringLiteral(";s%1;Name %1;\"Dear customer,\nthank you; for \"\"order\"\" %1.\"\n").arg(i).toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(CsvImport::rows(bytes).size());
}

} // namespace

BENCHMARK(load)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(edit)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(csvRows)->Arg(10000)->Unit(benchmark::kMillisecond);
