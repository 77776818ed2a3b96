// The store's costs per user action on a large library: the load at start, one edit (merge check, encode,
// atomic write), reading a large CSV file and importing one of a million rows, and the main thread's stalls while a
// change from elsewhere, an import or a change with the expander attached is taken in.
#include "BenchLibrary.h"
#include "BenchStall.h"
#include "core/Clock.h"
#include "core/Defaults.h"
#include "core/Files.h"
#include "core/QtScheduler.h"
#include "expansion/AbbreviationLoader.h"
#include "expansion/AbbreviationMatcher.h"
#include "expansion/StoreSnippets.h"
#include "library/LibraryPreread.h"
#include "library/SnippetStore.h"
#include "library/format/CsvReader.h"
#include "library/format/SnippetFileReader.h"
#include "library/format/SnippetFileWriter.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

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
        file.write(SnippetFileWriter::jsonData(bench::plainLibrary(count), true));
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
        benchmark::DoNotOptimize(CsvReader::rows(bytes).size());
}

// A line of the process's status, in bytes.
qint64 residentFigure(const QByteArray& name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// The high-water mark of the process's resident memory; writing 5 to clear_refs starts it afresh.
qint64 residentPeak()
{
    return residentFigure("VmHWM");
}

void resetResidentPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

using bench::StallWatch;

// The form's keystrokes as they come at typing speed (one every 60 ms, forty of them, then the pause), the file written
// when the typing pauses: the main thread's longest stall from the first keystroke until the file is written, the
// keystroke itself, the event loop's turns and putting the written file in place included.
void typedEdits(benchmark::State& state)
{
    StoreSetup setup(int(state.range(0)));
    setup.store->load(true);
    Snippet snippet = setup.store->library().snippets[setup.store->library().snippets.size() / 2];
    int n = 0;
    for (auto _ : state) {
        const StallWatch stalls;
        for (int key = 0; key < 40; ++key) {
            snippet.text = QStringLiteral("edit %1").arg(++n);
            setup.store->update(snippet,
                                state.range(1) ? SnippetStore::Save::WhenTypingPauses : SnippetStore::Save::AtOnce);
            bool nextKey = false;
            QTimer::singleShot(60, [&nextKey] { nextKey = true; });
            while (!nextKey)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        while (setup.store->hasUnsavedEdits())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.counters["mainStallMs"] = stalls.longestMs();
    }
}

// The expander's abbreviations attached to the store as the application attaches them (reloaded on every change
// of the content): built here as before (`beside` false) or by the expander's AbbreviationLoader.
struct AttachedExpander
{
    StoreSnippets snippets;
    AbbreviationMatcher matcher;
    AbbreviationLoader loader {matcher, snippets};
    const SnippetStore& store;
    bool beside;
    QMetaObject::Connection connection;

    AttachedExpander(SnippetStore& s, bool b)
        : snippets(s)
        , store(s)
        , beside(b)
    {
        reload();
        waitUntilBuilt();
        connection = QObject::connect(&s, &SnippetStore::contentChanged, &s, [this] { reload(); });
    }
    ~AttachedExpander() { QObject::disconnect(connection); }
    AttachedExpander(const AttachedExpander&) = delete;
    AttachedExpander& operator=(const AttachedExpander&) = delete;
    void reload()
    {
        if (beside)
            return loader.load();
        QStringList abbreviations;
        for (const Snippet& snippet : store.library().snippets)
            abbreviations.append(snippet.abbreviation);
        matcher.setAbbreviations(abbreviations);
    }
    void waitUntilBuilt()
    {
        while (loader.isBuilding())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
};

// The File menu's import of a large CSV file into a library of 10,000 snippets, as the worker and then the main
// thread run it: reading, the abbreviation rule for each row, the library saved. Reports the growth of the resident
// memory's peak and what stays of it (the new snippets, the file's last write and its merge base), both over the
// file's size, and the main thread's longest stall until the import is reported (and, with the expander's
// abbreviations attached, until they are those of the imported library).
void csvImport(benchmark::State& state)
{
    QByteArray bytes = "abbreviation,name,text\n";
    for (int i = 0; i < state.range(0); ++i)
        bytes += QStringLiteral(";r%1,Row %1,\"Dear customer,\nthank you for order %1.\"\n").arg(i).toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        StoreSetup setup(10000);
        setup.store->load(true);
        std::optional<AttachedExpander> expander;
        if (state.range(1) > 0)
            expander.emplace(*setup.store, state.range(1) == 1);
        const QString path = QDir(setup.dir.path()).filePath(QStringLiteral("large.csv"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
        resetResidentPeak();
        const qint64 before = residentPeak();
        state.ResumeTiming();
        std::optional<ImportReport> report;
        const StallWatch stalls;
        setup.store->importFile(path, [&](const ImportReport& r) { report = r; });
        while (!report || (expander && expander->loader.isBuilding()))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double longestStall = stalls.longestMs();
        state.PauseTiming();
        state.counters["imported"] = report->result.imported;
        state.counters["fileMiB"] = double(bytes.size()) / (1024 * 1024);
        state.counters["peakOverFile"] = double(residentPeak() - before) / double(bytes.size());
        ::malloc_trim(0); // what was freed is no longer kept: what stays is what the store holds
        state.counters["keptOverFile"] = double(residentFigure("VmRSS") - before) / double(bytes.size());
        state.counters["mainStallMs"] = longestStall;
        state.counters["savedOverFile"] = double(QFileInfo(setup.store->libraryPath()).size()) / double(bytes.size());
        state.ResumeTiming();
    }
}

// The resident set after giving the allocator's free memory back: what is held.
qint64 heldBytes()
{
    ::malloc_trim(0);
    return residentFigure("VmRSS");
}

// The program's start with a library of `count` snippets: the file read and decoded early on a worker (as from the
// start of main), then the store's load, at once as before (second argument 0) or in the background (1), until the
// library is in and its encoding for the typed edits is made. Reports the main thread's longest stall, the time
// until the library is in, and the resident memory the store holds after it, by holder: the snippets' records
// and texts (a decoding of the file alone), the merge base (a copy of those records, the texts shared), and the
// file's bytes with where each snippet lies in them (what a write copies), in MiB.
void startLoad(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto setup = std::make_unique<StoreSetup>(int(state.range(0)));
        const QString path = setup->store->libraryPath();
        const qint64 fileBytes = QFileInfo(path).size();
        const qint64 before = heldBytes();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        LibraryPreread preread(path);
        const StallWatch stalls;
        if (state.range(1))
            setup->store->loadInBackground(true, &preread);
        else
            setup->store->load(true, &preread);
        while (setup->store->isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double inMs = double(clock.elapsed());
        while (setup->store->isEncoding())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.counters["mainStallMs"] = stalls.longestMs();
        state.PauseTiming();
        constexpr double mib = 1024 * 1024;
        state.counters["libraryInMs"] = inMs;
        state.counters["heldMiB"] = double(heldBytes() - before) / mib;
        state.counters["fileMiB"] = double(fileBytes) / mib;
        // The holders one by one, made again beside the store.
        const QByteArray bytes = fileBytes < (qint64(1) << 31)
            ? files::readRegularFile(path, files::libraryFileLimit).bytes.value_or(QByteArray())
            : QByteArray();
        const qint64 beforeDecoding = heldBytes();
        std::optional<LibraryDecoding> decoding = SnippetFileReader::decode(bytes);
        const qint64 decoded = heldBytes();
        std::optional<std::vector<Snippet>> records = decoding->library.snippets;
        const qint64 copied = heldBytes();
        state.counters["snippetsMiB"] = double(decoded - beforeDecoding) / mib;
        state.counters["mergeBaseMiB"] = double(copied - decoded) / mib;
        state.counters["positionsMiB"] = double(setup->store->library().snippets.size() * 16) / mib;
        records.reset();
        decoding.reset();
        setup.reset();
        state.ResumeTiming();
    }
}

// What the main thread waits for when the file changes under a running program: one snippet edited on another
// computer (second argument 0) or a damaged file of 500 MB dropped into the folder (1): the time until the store took
// it in, and the main thread's longest stall meanwhile.
void outsideChange(benchmark::State& state)
{
    StoreSetup setup(int(state.range(0)));
    setup.store->load(false);
    const QString path = setup.store->libraryPath();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (state.range(1) == 0) {
            SnippetLibrary outside = setup.store->library();
            Snippet& edited = outside.snippets[outside.snippets.size() / 2];
            edited.text = QStringLiteral("edited elsewhere %1").arg(++n);
            edited.modified = setup.store->now().plus(60 * n);
            files::writeAtomically(path, SnippetFileWriter::jsonData(outside, true));
        } else {
            QByteArray damaged(500 * 1024 * 1024, 'x');
            damaged.prepend("{\"zivadari\": [");
            files::writeAtomically(path, damaged);
        }
        const quint64 before = setup.store->generation();
        state.ResumeTiming();
        const StallWatch stalls;
        setup.store->reloadIfChanged();
        while (setup.store->generation() == before && !setup.store->problem())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.counters["mainStallMs"] = stalls.longestMs();
        state.PauseTiming();
        state.counters["damaged"] = setup.store->problem() ? 1 : 0;
        state.counters["residentMiB"] = double(residentFigure("VmRSS")) / (1024 * 1024);
        state.ResumeTiming();
    }
}

// One change of the library with the expander's abbreviations attached as the application attaches them (reloaded
// on every change of the content): the main thread's longest stall from the change until the store took it in and
// the matcher has the abbreviations of now. Second argument: the matcher's list built here as before (0) or by the
// expander's AbbreviationLoader (1). Third: the change, a text edited on another computer (0), an abbreviation
// edited there (1), or a text edited in the form (2, written when the typing pauses).
void changeWithExpander(benchmark::State& state)
{
    StoreSetup setup(int(state.range(0)));
    setup.store->load(false);
    AttachedExpander expander(*setup.store, state.range(1) == 1);
    const QString path = setup.store->libraryPath();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Snippet edited = setup.store->library().snippets[setup.store->library().snippets.size() / 2];
        ++n;
        if (state.range(2) == 1)
            edited.abbreviation = QStringLiteral(";changed%1").arg(n);
        else
            edited.text = QStringLiteral("edited %1").arg(n);
        edited.modified = setup.store->now().plus(60 * n);
        if (state.range(2) < 2) {
            SnippetLibrary outside = setup.store->library();
            outside.snippets[outside.snippets.size() / 2] = edited;
            files::writeAtomically(path, SnippetFileWriter::jsonData(outside, true));
        }
        const quint64 before = setup.store->generation();
        state.ResumeTiming();
        const StallWatch stalls;
        if (state.range(2) < 2)
            setup.store->reloadIfChanged();
        else
            setup.store->update(edited, SnippetStore::Save::WhenTypingPauses);
        while (setup.store->generation() == before || expander.loader.isBuilding())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.counters["mainStallMs"] = stalls.longestMs();
        state.PauseTiming();
        while (setup.store->hasUnsavedEdits())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.counters["abbreviations"] = double(expander.matcher.abbreviations().size());
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(outsideChange)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({10000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// The expander's list built here (0) or beside (1); a text edited elsewhere (0), an abbreviation there (1), a text in
// the form (2).
BENCHMARK(changeWithExpander)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(load)->Arg(10000)->Unit(benchmark::kMillisecond);
// Second argument: 0 loads at once (as before), 1 in the background.
BENCHMARK(startLoad)->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(edit)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// Second argument: 0 writes every keystroke at once (as before), 1 when the typing pauses.
BENCHMARK(typedEdits)->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(csvRows)->Arg(10000)->Unit(benchmark::kMillisecond);
// Second argument: without the expander's abbreviations (0), with them built beside (1) or here as before (2).
BENCHMARK(csvImport)
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Args({1000000, 2})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
