// The store's costs per user action on a large library: the load at start, one edit (merge check, encode,
// atomic write) and reading a large CSV file for import.
#include "core/Clock.h"
#include "core/Defaults.h"
#include "core/QtScheduler.h"
#include "library/CsvImport.h"
#include "library/ZivadarItore.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

using namespace zv;

namespace {

SnippetLibrary makeLibrary(int count)
{
    SnippetLibrary lib;
    const Date base = Date::fromSeconds(1'700'000'000);
    for (int i = 0; i < count; ++i) {
        Snippet s;
        s.id = QStringLiteral("5E6F7081-4444-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        s.name = QStringLiteral("Snippet number %1").arg(i);
        s.abbreviation = QStringLiteral(";s%1").arg(i);
        s.text = QStringLiteral("Dear customer,\nthank you for order %1.\nRegards").arg(i);
        s.created = s.modified = base;
        lib.zivadari.push_back(std::move(s));
    }
    return lib;
}

struct StoreSetup
{
    QTemporaryDir dir;
    Defaults defaults;
    QtScheduler scheduler;
    SystemClock clock;
    std::unique_ptr<ZivadarItore> store;

    explicit StoreSetup(int count)
    {
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("Snippets"));
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(QStringLiteral("zivadari.json")));
        file.open(QIODevice::WriteOnly);
        file.write(makeLibrary(count).jsonData(true));
        file.close();
        store = std::make_unique<ZivadarItore>(defaults, scheduler, clock, folder,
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
        benchmark::DoNotOptimize(setup.store->library().zivadari.size());
    }
}

void edit(benchmark::State& state)
{
    StoreSetup setup(int(state.range(0)));
    setup.store->load(true);
    Snippet snippet = setup.store->library().zivadari.front();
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
