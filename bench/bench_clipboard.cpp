// The clipboard history's costs per user action: a copy until its item is in the index (through the desktop's
// change notice, the capture, sealing and the atomic writes), the load of a full index, a search of it per
// keystroke in the panel, and the panel's opening over large pictures and a large text.
#include "clipboard/ClipboardHistory.h"
#include "clipboard/ClipboardHistoryView.h"
#include "clipboard/ClipboardPanelModel.h"
#include "core/Defaults.h"
#include "core/QtScheduler.h"
#include "core/SequentialWorker.h"
#include "platform/openssl/OpenSslCrypto.h"
#include "platform/qclipboard/ClipboardPasteboard.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

using namespace zv;

namespace {

class MemoryKeychain final : public Keychain
{
public:
    Reading read(const QString&, const QString&) override
    {
        return m_value.isEmpty() ? Reading {Status::Absent, {}, Problem::None}
                                 : Reading {Status::Found, m_value, Problem::None};
    }
    Problem write(const QString&, const QString&, const QString&, const QByteArray& value) override
    {
        m_value = value;
        return Problem::None;
    }
    Problem remove(const QString&, const QString&) override { return Problem::None; }

private:
    QByteArray m_value;
};

const QStringList words {"invoice",
                         "meeting",
                         "Grüße",
                         "address",
                         "password-free",
                         "schedule",
                         "Zürich",
                         "report",
                         "draft",
                         "summary",
                         "https://example.com/page",
                         "résumé",
                         "café",
                         "order"};

QString sampleText(int i)
{
    QString text;
    for (int w = 0; w < 12; ++w)
        text += words[(i * 7 + w * 3) % words.size()] + QLatin1Char(' ');
    return text + QString::number(i);
}

// 1,000 items (the cap of unpinned items) written as a previous run leaves them.
struct FullHistory
{
    QTemporaryDir dir;
    OpenSslCrypto crypto;
    QByteArray key = *crypto.randomBytes(32);

    FullHistory()
    {
        std::vector<ClipboardItem> items;
        for (int i = 0; i < ClipboardHistoryStore::maxUnpinned; ++i) {
            ClipboardItem item;
            item.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            item.date = Date::fromSeconds(1'700'000'000 - i);
            item.text = sampleText(i);
            item.hash = QString::number(i).repeated(4);
            item.byteSize = item.text.size();
            items.push_back(item);
            QFile payload(dir.filePath(item.id));
            payload.open(QIODevice::WriteOnly);
        }
        QFile index(dir.filePath(ClipboardHistoryStore::indexName));
        index.open(QIODevice::WriteOnly);
        index.write(*crypto.seal(key, ClipboardItem::encodeList(items)));
    }

    std::unique_ptr<ClipboardHistoryStore> load()
    {
        auto store =
            std::make_unique<ClipboardHistoryStore>(dir.path(), std::make_unique<AESClipboardCipher>(crypto, key));
        store->load();
        return store;
    }
};

void BM_LoadIndexOf1000(benchmark::State& state)
{
    FullHistory history;
    for (auto _ : state)
        benchmark::DoNotOptimize(history.load()->items().size());
}
BENCHMARK(BM_LoadIndexOf1000)->Unit(benchmark::kMillisecond);

// The panel's search as the user types "caf zür": one search per keystroke, the first one folding every text.
void BM_SearchPerKeystrokeOver1000(benchmark::State& state)
{
    FullHistory history;
    const QString typed = QStringLiteral("caf zür");
    for (auto _ : state) {
        state.PauseTiming();
        auto store = history.load();
        state.ResumeTiming();
        for (qsizetype n = 1; n <= typed.size(); ++n)
            benchmark::DoNotOptimize(store->search(typed.left(n)).recent.size());
    }
    state.counters["per_keystroke_s"] = benchmark::Counter(double(typed.size()) * state.iterations(),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SearchPerKeystrokeOver1000)->Unit(benchmark::kMillisecond);

// A history written as a previous run leaves it: `pictures` of the `count` items are the same PNG of about 5 MB
// (noise does not compress), each under its own hash, and one text item may be `largeText` long.
struct PanelHistory
{
    QTemporaryDir dir;
    OpenSslCrypto crypto;
    QByteArray key = *crypto.randomBytes(32);

    PanelHistory(int count, int pictures, qsizetype largeText = 0)
    {
        ClipboardHistoryStore store(dir.path(), std::make_unique<AESClipboardCipher>(crypto, key));
        store.load();
        const QByteArray png = noisePng();
        for (int i = 0; i < count; ++i) {
            ClipboardCapture capture;
            const bool picture = i % (count / std::max(pictures, 1)) == 0 && pictures-- > 0;
            if (picture) {
                capture.kind = ClipboardItem::Kind::Picture;
                capture.items = {PasteboardItem {{pasteboard_type::Png, png}}};
            } else {
                capture.text = i == 1 && largeText ? bigText(largeText) : sampleText(i);
                capture.items = {PasteboardItem {{pasteboard_type::PlainText, capture.text.toUtf8()}}};
            }
            capture.hash = QString::number(i).rightJustified(64, QLatin1Char('0'));
            capture.byteSize = capture.items.front().first().size();
            store.add(capture, Date::fromSeconds(1'700'000'000 + i));
        }
    }

    static QByteArray noisePng()
    {
        QImage image(1500, 1100, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = random.generate();
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    static QString bigText(qsizetype length)
    {
        QString text;
        text.reserve(length);
        for (int i = 0; text.size() < length; ++i)
            text += sampleText(i) + (i % 8 == 7 ? QStringLiteral("\n") : QStringLiteral(" "));
        text.truncate(length);
        return text;
    }
};

// The panel as the hot key first opens it over a history that is loaded: until its first paint is done.
struct OpenPanel
{
    explicit OpenPanel(PanelHistory& data)
        : defaults(std::make_unique<MemoryDefaultsBackend>())
        , pasteboard(QGuiApplication::clipboard())
        , history(
              pasteboard, scheduler, clock, defaults,
              [&data] {
                  auto store = std::make_unique<ClipboardHistoryStore>(
                      data.dir.path(), std::make_unique<AESClipboardCipher>(data.crypto, data.key));
                  store->load();
                  return store;
              },
              ports())
    {
        history.store();
    }

    static ClipboardHistory::Ports ports()
    {
        ClipboardHistory::Ports ports;
        ports.isEnabled = [] { return true; };
        ports.keepRule = [] { return ClipboardKeepRule::items(1000); };
        ports.beep = [] {};
        ports.isTrusted = [] { return true; };
        ports.pasteItems = [](const ClipboardPayload&) {};
        return ports;
    }

    void open()
    {
        view = std::make_unique<ClipboardHistoryView>(model, clock);
        model.reset();
        view->show();
        QCoreApplication::processEvents();
    }

    // Until the picture rows among the first six (those in sight) have their thumbnails.
    bool thumbnailsInSight(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        const auto missing = [this] {
            const std::vector<ClipboardItem> all = model.items().all();
            for (size_t i = 0; i < std::min<size_t>(all.size(), 6); ++i)
                if (all[i].kind == ClipboardItem::Kind::Picture && !view->thumbnails().thumbnail(all[i].id))
                    return true;
            return false;
        };
        while (missing() && timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return !missing();
    }

    Defaults defaults;
    QtScheduler scheduler;
    SystemClock clock;
    ClipboardPasteboard pasteboard;
    ClipboardHistory history;
    ClipboardPanelModel model {history};
    std::unique_ptr<ClipboardHistoryView> view;
};

double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// 200 items, 50 of them pictures of 5 MB: the panel opens with the rows in place; the thumbnails of the rows in
// sight follow off the main thread.
void BM_PanelOpensOver50LargePictures(benchmark::State& state)
{
    PanelHistory data(200, 50);
    double thumbnailsMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OpenPanel panel(data);
        state.ResumeTiming();
        panel.open();
        state.PauseTiming();
        QElapsedTimer timer;
        timer.start();
        if (!panel.thumbnailsInSight(10000)) {
            state.SkipWithError("no thumbnail came");
            return;
        }
        thumbnailsMs += double(timer.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["first_thumbnails_ms"] = thumbnailsMs / double(state.iterations());
}
BENCHMARK(BM_PanelOpensOver50LargePictures)->Unit(benchmark::kMillisecond)->Iterations(10);

// One copied text of 20 million characters among 50 items: the panel opens, then the user types a 3-letter query.
void BM_PanelOpensAndSearchesOverA20MBText(benchmark::State& state)
{
    PanelHistory data(50, 0, 20'000'000);
    for (auto _ : state) {
        state.PauseTiming();
        OpenPanel panel(data);
        state.ResumeTiming();
        panel.open();
        for (const QString& typed : {QStringLiteral("r"), QStringLiteral("re"), QStringLiteral("rep")})
            panel.model.setQuery(typed);
        QCoreApplication::processEvents();
    }
    state.counters["peak_rss_mb"] = peakMegabytes();
}
BENCHMARK(BM_PanelOpensAndSearchesOverA20MBText)->Unit(benchmark::kMillisecond)->Iterations(5);

// Another client takes the clipboard; measured until the item is in the saved index. Under the offscreen
// platform the clipboard lives in this process, so this is the history's own share of the time.
void BM_CopyToRecorded(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("XDG_STATE_HOME", dir.path().toUtf8());
    Defaults defaults(std::make_unique<MemoryDefaultsBackend>());
    QtScheduler scheduler;
    SystemClock clock;
    MemoryKeychain keychain;
    OpenSslCrypto crypto;
    ClipboardPasteboard pasteboard(QGuiApplication::clipboard());
    ClipboardHistory::Ports ports;
    ports.isEnabled = [] { return true; };
    ports.keepRule = [] { return ClipboardKeepRule::items(200); };
    ports.beep = [] {};
    ports.isTrusted = [] { return true; };
    ports.pasteItems = [](const ClipboardPayload&) {};
    ClipboardKeyReader keys(keychain, crypto, AESClipboardCipher::defaultService);
    ClipboardHistory history(
        pasteboard, scheduler, clock, defaults, [&] { return ClipboardHistory::makeDefaultStore(keys, crypto); },
        ports);
    history.start();
    int n = 0;
    for (auto _ : state) {
        const QString text = sampleText(n++);
        QElapsedTimer timer;
        timer.start();
        auto* data = new QMimeData;
        data->setText(text);
        data->setHtml(QStringLiteral("<p>") + text + QStringLiteral("</p>"));
        QGuiApplication::clipboard()->setMimeData(data);
        while (!history.existingStore() || history.existingStore()->items().empty() ||
               history.existingStore()->items().front().text != text) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (timer.elapsed() > 5000) {
                state.SkipWithError("the copy was not recorded");
                return;
            }
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    qunsetenv("XDG_STATE_HOME");
}
BENCHMARK(BM_CopyToRecorded)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(50)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Sixteen copies of 19 MB, one every 250 ms, as another client makes them: the main thread's longest stall (its
// longest turn of the event loop) until every copy is in the saved index. Argument 1: capture,
// sealing and writes on the history's worker, as the program runs them; 0: all of it on the main thread.
void BM_SixteenCopiesOf19MBLongestStall(benchmark::State& state)
{
    const bool worker = state.range(0) == 1;
    QByteArray filler;
    const QByteArray phrase = "nineteen megabytes of copied words, ";
    while (filler.size() < 19'000'000)
        filler += phrase;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        qputenv("XDG_STATE_HOME", dir.path().toUtf8());
        Defaults defaults(std::make_unique<MemoryDefaultsBackend>());
        QtScheduler scheduler;
        SystemClock clock;
        MemoryKeychain keychain;
        OpenSslCrypto crypto;
        ClipboardPasteboard pasteboard(QGuiApplication::clipboard());
        ClipboardHistory::Ports ports = OpenPanel::ports();
        ports.keepRule = [] { return ClipboardKeepRule::items(50); };
        SequentialWorker background;
        if (worker)
            ports.background = &background;
        ClipboardKeyReader keys(keychain, crypto, AESClipboardCipher::defaultService);
        ClipboardHistory history(
            pasteboard, scheduler, clock, defaults, [&] { return ClipboardHistory::makeDefaultStore(keys, crypto); },
            ports);
        history.start();
        history.store();
        QString lastText;
        state.ResumeTiming();

        // Every turn of the event loop is timed: the longest is the longest the main thread did not answer.
        qint64 longestNs = 0;
        const auto turn = [&] {
            QElapsedTimer took;
            took.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            longestNs = std::max(longestNs, took.nsecsElapsed());
        };
        QElapsedTimer all;
        all.start();
        for (int n = 0; n < 16; ++n) {
            lastText = QStringLiteral("copy %1 ").arg(n) + QString::fromLatin1(filler);
            auto* data = new QMimeData;
            data->setText(lastText);
            QGuiApplication::clipboard()->setMimeData(data);
            QElapsedTimer spacing;
            spacing.start();
            while (spacing.elapsed() < 250)
                turn();
        }
        const auto recorded = [&] {
            const ClipboardHistoryStore* store = history.existingStore();
            return store && store->items().size() == 16 &&
                store->items().front().text == ClipboardHistoryStore::indexedText(lastText);
        };
        while (!recorded() && all.elapsed() < 120'000)
            turn();
        if (!recorded()) {
            state.SkipWithError("not every copy was recorded");
            return;
        }
        state.SetIterationTime(double(longestNs) / 1e9);
        state.counters["all_recorded_s"] = double(all.elapsed()) / 1000;
        state.PauseTiming();
        qunsetenv("XDG_STATE_HOME");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SixteenCopiesOf19MBLongestStall)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
