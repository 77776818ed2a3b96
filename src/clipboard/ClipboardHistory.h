#pragma once

#include "ClipboardHistoryStore.h"
#include "ClipboardKeyReader.h"
#include "ClipboardRichText.h"
#include "core/BackgroundQueue.h"
#include "core/Clock.h"
#include "core/Defaults.h"
#include "core/Scheduler.h"
#include "platform/Pasteboard.h"

#include <QByteArrayList>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class SnippetStore;

// The clipboard history's controller: follows the pasteboard's change notices, records each new copy into the
// encrypted store under the capture rules, prunes by the keep rule when a copy arrives and when the oldest item
// expires, honours the pause switch, leaves this system's own pasteboard writes unrecorded, and carries out what
// the user asks of an item.
class ClipboardHistory : public QObject
{
    Q_OBJECT
public:
    // What the store factory gives: the store, or why there is none as far as the keychain said.
    struct StoreAccess
    {
        StoreAccess(std::unique_ptr<ClipboardHistoryStore> made = nullptr)
            : store(std::move(made))
        { }
        std::unique_ptr<ClipboardHistoryStore> store;
        Keychain::Problem problem = Keychain::Problem::None;
        // The keychain has not answered yet: the factory may give the store shortly.
        bool waiting = false;
    };
    using StoreFactory = std::function<StoreAccess()>;

    // What the controller asks of the rest of the application, wired by the start-up. Every port but
    // `newSnippet` must be set (asserted at construction).
    struct Ports
    {
        std::function<bool()> isEnabled;
        std::function<ClipboardKeepRule()> keepRule;
        std::function<void()> beep;
        std::function<bool()> isTrusted;
        // The text inserter's paste of history items (marked transient, restored later).
        std::function<void(const ClipboardPayload&)> pasteItems;
        // Optional: "Make Snippet…" opens the library and makes a new snippet there, as its New Snippet command
        // does (in the group shown, selected, the search cleared, its name ready to type), and gives the snippet's
        // id, or none when there is no single selected snippet after it. Empty, the snippet is only added.
        std::function<std::optional<QString>()> newSnippet;
        // Optional: where a copy's content is captured, sealed and written, and the index written, so that a copy of
        // megabytes never holds up the main thread. Empty, that work runs at once on the main thread.
        BackgroundQueue* background = nullptr;
    };

    // The longest a prune waits in one timer (longer waits do not fit the timers); it then looks again.
    static constexpr double longestPruneWait = 86400;
    static constexpr int maxOwnChanges = 32;
    // How soon the store is asked for again while the keychain has not answered, so that the history starts
    // recording, or says why it cannot, without waiting for the next copy.
    static constexpr double keyLookInterval = 0.5;
    static inline const QString pausedKey = QStringLiteral("clipboardHistoryPaused");

    ClipboardHistory(Pasteboard& pasteboard, Scheduler& scheduler, Clock& clock, Defaults& defaults,
                     StoreFactory makeStore, Ports ports, SnippetStore* snippets = nullptr, QObject* parent = nullptr);
    ~ClipboardHistory() override;

    // The production store: the key from the keychain, the default folder, the index loaded; none without a key
    // (also while the keychain has not answered yet), and the keychain's reason.
    static StoreAccess makeDefaultStore(ClipboardKeyReader& keys, Crypto& crypto);

    // Sets the timer of the next expiry.
    void start();

    // Records what the pasteboard holds when its change count moved: the content is read here, and captured and
    // written in the background; the item takes its place when that is done. Every copy is recorded, in the order
    // of the copies, however many arrive meanwhile.
    void poll(Date now);
    void record(ClipboardPayload kept, Date now);
    // This system wrote the pasteboard (a paste or a restore): that change is not the user's copy.
    void noteOwnChange(qint64 changeCount);
    void refresh();

    qint64 revision() const { return m_revision; }
    // The clipboard-history setting, as the preferences hold it now.
    bool isEnabled() const { return m_ports.isEnabled(); }
    // The alert of an action that has nothing to act on.
    void beep() const { m_ports.beep(); }
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);
    bool hasHistory() const;
    // Why the history cannot record or show anything: the keychain's problem at the last try to make the store;
    // None once there is a store, and before the first try.
    Keychain::Problem keyProblem() const { return m_keyProblem; }
    // Why the last "Clear History" without a store could not delete the history's files; empty otherwise.
    const QString& clearFailure() const { return m_clearFailure; }

    // Removes the unpinned items; without a store (no key), the history's files, as none of them can be read.
    void clear();
    void paste(const ClipboardItem& item);
    void copyToPasteboard(const ClipboardPayload& payload);
    void setPinned(const QString& id, bool pinned);
    void remove(const ClipboardItem& item);
    // "Make Snippet…": a new snippet with the item's content; its id, or none without a snippet store.
    std::optional<QString> saveAsSnippet(const ClipboardItem& item);
    // A picture item's content for its thumbnail: the first bytes of each picture type (PNG, JPEG, TIFF) in that
    // order, to be decoded as the first that reads; none for another kind or an unreadable payload.
    QByteArrayList encodedPictures(const ClipboardItem& item);

    // What "Make Snippet…" puts into the new snippet.
    ClipboardRichText snippetContent(const ClipboardItem& item);

    // Store access: the store, made on first need; none while it cannot be made (asked again next time).
    ClipboardHistoryStore* store();
    ClipboardHistoryStore* existingStore() const { return m_store.get(); }
    const QSet<qint64>& ownChanges() const { return m_ownChanges; }

Q_SIGNALS:
    void revisionChanged();
    void isPausedChanged();
    void keyProblemChanged();
    // The setting or the pause was assigned: what the tray icon shows may have changed.
    void statusChanged();
    // A paste from the history could not be typed without the accessibility permission; the item was left on
    // the clipboard for a manual paste, and the user is to be shown how to grant the permission.
    void permissionNeeded();

private:
    // Sets the one timer to the next date at which the keep rule removes an item; nothing while none is due.
    void scheduleNextPrune();
    void pruneExpired();
    void bumpRevision();
    // The pasteboard's notice of a change: the change is read from the event loop.
    void pasteboardChanged();
    void pollNow();
    void setKeyProblem(Keychain::Problem problem);
    void lookForKeySoon();
    void inBackground(std::function<void()> work, std::function<void()> done);

    Pasteboard& m_pasteboard;
    Scheduler& m_scheduler;
    Clock& m_clock;
    Defaults& m_defaults;
    StoreFactory m_makeStore;
    Ports m_ports;
    SnippetStore* m_snippets;

    std::unique_ptr<ClipboardHistoryStore> m_store;
    qint64 m_revision = 0;
    bool m_paused = false;
    qint64 m_lastChange = 0;
    QSet<qint64> m_ownChanges;
    Scheduler::TimerId m_pruneTimer = 0; // the next expiry, while the history is on and has items that expire
    bool m_started = false;
    Scheduler::TimerId m_noticePoll = 0;
    Keychain::Problem m_keyProblem = Keychain::Problem::None;
    Scheduler::TimerId m_keyLook = 0; // while the keychain has not answered
    // The copy that asked for the key while the keychain had not answered yet, with its time: recorded once the key
    // comes, dropped when the keychain gives none.
    std::optional<std::pair<ClipboardPayload, Date>> m_waitingForKey;
    // Raised by each "Clear History": a copy under way from before it is not recorded after it.
    qint64 m_clears = 0;
    QString m_clearFailure;
};

} // namespace zv
