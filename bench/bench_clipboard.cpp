// The clipboard history's costs per user action: a copy until its item is in the index (through the desktop's
// change notice, the capture, sealing and the atomic writes), the load of a full index, and a search of it per
// keystroke in the panel.
#include "clipboard/ClipboardHistory.h"
#include "core/Defaults.h"
#include "core/QtScheduler.h"
#include "platform/openssl/OpenSslCrypto.h"
#include "platform/qclipboard/ClipboardPasteboard.h"

#include <benchmark/benchmark.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUuid>

using namespace zv;

namespace {

class MemoryKeychain final : public Keychain
{
public:
    Reading read(const QString&, const QString&) override
    {
        return m_value.isEmpty() ? Reading {Status::Absent, {}} : Reading {Status::Found, m_value};
    }
    bool write(const QString&, const QString&, const QString&, const QByteArray& value) override
    {
        m_value = value;
        return true;
    }
    bool remove(const QString&, const QString&) override { return true; }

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
    ClipboardHistory history(
        pasteboard, scheduler, clock, defaults,
        [&] { return ClipboardHistory::makeDefaultStore(keychain, crypto, AESClipboardCipher::defaultService); },
        ports);
    history.start();
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &history,
                     [&history] { history.pasteboardChanged(); });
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

} // namespace
