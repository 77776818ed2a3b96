#pragma once

#include "clipboard/ClipboardHistory.h"
#include "support/FakeCrypto.h"
#include "support/FakeKeychain.h"
#include "support/FakePasteboard.h"
#include "support/ManualBackground.h"
#include "support/ManualScheduler.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zv::test {

// The controller wired to doubles as the start-up wires it: the store behind the keychain and the folder under
// a private XDG_STATE_HOME.
class HistoryRig
{
public:
    HistoryRig()
        : defaults(std::make_unique<MemoryDefaultsBackend>())
    {
        qputenv("XDG_STATE_HOME", dir.path().toUtf8());
        history = makeHistory();
    }
    ~HistoryRig() { qunsetenv("XDG_STATE_HOME"); }

    std::unique_ptr<ClipboardHistory> makeHistory()
    {
        ClipboardHistory::Ports ports;
        ports.isEnabled = [this] { return enabled; };
        ports.keepRule = [this] { return keep; };
        ports.beep = [this] { ++beeps; };
        ports.isTrusted = [this] { return trusted; };
        ports.pasteItems = [this](const ClipboardPayload& items) {
            // What the text inserter does: writes (marked transient) and reports the change.
            QList<PasteboardItem> marked = items;
            for (PasteboardItem& item : marked)
                item.insert(pasteboard_type::Transient, QByteArray());
            pasteboard.write(marked);
            ownWriteHook(pasteboard.changeCount());
        };
        ports.background = background.get();
        // Each run reads the key afresh; the test waits for every answer, however slow the machine.
        auto keys =
            std::make_shared<ClipboardKeyReader>(keychain, crypto, AESClipboardCipher::defaultService, keyAnswerWait);
        auto made = std::make_unique<ClipboardHistory>(
            pasteboard, scheduler, scheduler, defaults,
            [this, keys] {
                ++storeAttempts;
                return storeFactory ? storeFactory() : ClipboardHistory::makeDefaultStore(*keys, crypto);
            },
            ports);
        // What the start-up connects: the text inserter's report of its own writes.
        ownWriteHook = [history = made.get()](qint64 changeCount) { history->noteOwnChange(changeCount); };
        QObject::connect(made.get(), &ClipboardHistory::statusChanged, [this] { ++iconUpdates; });
        QObject::connect(made.get(), &ClipboardHistory::permissionNeeded, [this] { ++permissionWindows; });
        return made;
    }

    // Another application copies `text`; the pasteboard announces it, as the desktop does.
    void copy(const QString& text) { pasteboard.copyTextFromElsewhere(text); }
    // The turn of the event loop on which the history takes the pasteboard's notices.
    void notice() { scheduler.runDue(); }
    QStringList texts()
    {
        QStringList out;
        if (ClipboardHistoryStore* store = history->existingStore()) {
            for (const ClipboardItem& item : store->items())
                out.append(item.text);
        }
        return out;
    }
    QString folder() const { return ClipboardHistoryStore::defaultFolder(); }
    // The history's folder made a link to another folder that holds files of these names; that folder's path.
    QString linkFolderElsewhere(const QStringList& names) const
    {
        const QString elsewhere = dir.path() + QStringLiteral("/elsewhere");
        QDir().mkpath(elsewhere);
        for (const QString& name : names)
            QFile(elsewhere + QLatin1Char('/') + name).open(QIODevice::WriteOnly);
        QDir().mkpath(QFileInfo(folder()).path());
        QFile::link(elsewhere, folder());
        return elsewhere;
    }

    TempDir dir;
    ManualScheduler scheduler;
    Defaults defaults;
    FakePasteboard pasteboard;
    FakeKeychain keychain;
    FakeCrypto crypto;
    bool enabled = true;
    bool trusted = true;
    ClipboardKeepRule keep = ClipboardKeepRule::items(50);
    int iconUpdates = 0;
    int beeps = 0;
    int permissionWindows = 0;
    int storeAttempts = 0;
    std::chrono::milliseconds keyAnswerWait = std::chrono::minutes(1);
    // In place of the keychain and the folder, when set: what making the store gives at each try.
    ClipboardHistory::StoreFactory storeFactory;
    std::function<void(qint64)> ownWriteHook;
    // Where copies are captured and written; none: at once.
    std::shared_ptr<BackgroundQueue> background;
    std::unique_ptr<ClipboardHistory> history;
};

} // namespace zv::test
