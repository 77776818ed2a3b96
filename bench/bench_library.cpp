// Decode, encode and merge of a large library, as the store does on every load, save and outside change.
#include "library/LibraryMerge.h"
#include "library/SnippetLibrary.h"
#include "library/format/SnippetFileReader.h"
#include "library/format/SnippetFileWriter.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QFile>

using namespace zv;

namespace {

SnippetLibrary makeLibrary(int count, int seed)
{
    SnippetLibrary lib;
    const Date base = Date::fromSeconds(1'700'000'000);
    for (int g = 0; g < 50; ++g) {
        lib.groups.push_back({QStringLiteral("G-%1").arg(g),
                              QStringLiteral("Group %1").arg(g),
                              base.plus(g),
                              {{QStringLiteral("color"), "blue"}}});
    }
    for (int i = 0; i < count; ++i) {
        Snippet s;
        s.id = QStringLiteral("5E6F7081-4444-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        s.name = QStringLiteral("Snippet number %1").arg(i);
        s.abbreviation = QStringLiteral(";s%1").arg(i);
        s.text = QStringLiteral("Dear customer,\nthank you for order %1. Délivery {date} — {cursor}\nRegards").arg(i);
        s.group = lib.groups[size_t(i % 50)].id;
        s.created = base;
        s.modified = base.plus((i * 7 + seed) % 1000);
        s.extra[QStringLiteral("usage")] = JsonObject {{QStringLiteral("count"), i}, {QStringLiteral("ratio"), 0.25}};
        if (i % 20 == 0) {
            RichText rich;
            RichText::Run bold;
            bold.text = QStringLiteral("Bold intro ");
            bold.bold = true;
            RichText::Run pic;
            pic.picture = QStringLiteral("0123456789abcdef");
            pic.width = 64;
            rich.paragraphs = {{std::nullopt, 0, {bold, pic}}, {RichText::ListKind::Number, 1, {bold}}};
            rich.pictures[QStringLiteral("0123456789abcdef")] = {QStringLiteral("image/png"),
                                                                 QStringLiteral("0123.png"), QByteArray(2048, '\x89')};
            s.rich = rich;
            s.text = RichText::plainText(rich.paragraphs);
        }
        lib.snippets.push_back(std::move(s));
    }
    for (int t = 0; t < 500; ++t)
        lib.deleted.push_back({QStringLiteral("DEAD-%1").arg(t), base.plus(t)});
    lib.extra[QStringLiteral("sharedBy")] = "bench";
    return lib;
}

void decode(benchmark::State& state)
{
    const QByteArray bytes = SnippetFileWriter::jsonData(makeLibrary(int(state.range(0)), 0), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(SnippetFileReader::decode(bytes));
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

// The resident memory after giving the allocator's free memory back.
qint64 heldBytes()
{
    ::malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// What a decoded library of `count` plain snippets holds, per snippet in bytes, by the script of its names and texts
// (second argument: 0 English, 1 Russian, 2 Chinese): the records and their four texts.
void decodedSize(benchmark::State& state)
{
    static const QString texts[] = {
        QStringLiteral("Dear customer,\nthank you for your order %1. We will ship it soon.\nRegards"),
        QStringLiteral("Уважаемый клиент,\nспасибо за ваш заказ %1. Мы скоро его отправим.\nС уважением"),
        QStringLiteral("尊敬的客户，\n感谢您的订单 %1。我们会尽快发货。\n此致"),
    };
    SnippetLibrary library;
    for (int i = 0; i < state.range(0); ++i) {
        Snippet s;
        s.id = QStringLiteral("5E6F7081-4444-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        s.text = texts[state.range(1)].arg(i);
        s.name = s.text.left(24);
        s.abbreviation = QStringLiteral(";s%1").arg(i);
        library.snippets.push_back(std::move(s));
    }
    const QByteArray bytes = SnippetFileWriter::jsonData(library, true);
    library = {};
    for (auto _ : state) {
        const qint64 before = heldBytes();
        std::optional<LibraryDecoding> decoded = SnippetFileReader::decode(bytes);
        state.counters["heldPerSnippet"] = double(heldBytes() - before) / double(state.range(0));
        state.counters["filePerSnippet"] = double(bytes.size()) / double(state.range(0));
        decoded.reset();
    }
}

void encode(benchmark::State& state)
{
    const SnippetLibrary lib = makeLibrary(int(state.range(0)), 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(SnippetFileWriter::jsonData(lib, true));
}

void merge(benchmark::State& state)
{
    const SnippetLibrary memory = makeLibrary(int(state.range(0)), 0);
    const SnippetLibrary file = makeLibrary(int(state.range(0)), 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(LibraryMerge::merge(memory, file, Date::fromSeconds(1'700'100'000)));
    state.SetComplexityN(state.range(0));
}

void sameContent(benchmark::State& state)
{
    const SnippetLibrary lib = makeLibrary(int(state.range(0)), 0);
    const SnippetLibrary copy = lib;
    for (auto _ : state)
        benchmark::DoNotOptimize(LibraryMerge::sameContent(lib, copy));
}

} // namespace

BENCHMARK(decode)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(encode)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(decodedSize)->ArgsProduct({{100000}, {0, 1, 2}})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(merge)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(sameContent)->Arg(10000)->Unit(benchmark::kMillisecond);
