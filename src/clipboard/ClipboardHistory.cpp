#include "ClipboardHistory.h"

#include "library/SnippetStore.h"

#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace zv {

ClipboardHistory::ClipboardHistory(Pasteboard& pasteboard, Scheduler& scheduler, Clock& clock, Defaults& defaults,
                                   StoreFactory makeStore, Ports ports, SnippetStore* snippets, QObject* parent)
    : QObject(parent)
    , m_pasteboard(pasteboard)
    , m_scheduler(scheduler)
    , m_clock(clock)
    , m_defaults(defaults)
    , m_makeStore(std::move(makeStore))
    , m_ports(std::move(ports))
    , m_snippets(snippets)
    , m_paused(defaults.boolValue(pausedKey).value_or(false))
    , m_lastChange(pasteboard.changeCount())
{
    Q_ASSERT(m_ports.isEnabled && m_ports.keepRule && m_ports.beep && m_ports.isTrusted && m_ports.pasteItems);
    connect(&pasteboard, &Pasteboard::changed, this, &ClipboardHistory::pasteboardChanged);
}

ClipboardHistory::~ClipboardHistory()
{
    // The jobs under way use the store.
    if (m_ports.background)
        m_ports.background->waitForAll();
    m_scheduler.cancel(m_pruneTimer);
    m_scheduler.cancel(m_noticePoll);
    m_scheduler.cancel(m_keyLook);
}

ClipboardHistory::StoreAccess ClipboardHistory::makeDefaultStore(ClipboardKeyReader& keys, Crypto& crypto)
{
    const std::optional<QByteArray> key = keys.key();
    if (!key) {
        StoreAccess none;
        none.problem = keys.problem();
        none.waiting = keys.isReading();
        return none;
    }
    auto store = std::make_unique<ClipboardHistoryStore>(ClipboardHistoryStore::defaultFolder(),
                                                         std::make_unique<AESClipboardCipher>(crypto, *key));
    store->load();
    store->removeLeftovers();
    return store;
}

void ClipboardHistory::start()
{
    m_started = true;
    m_lastChange = m_pasteboard.changeCount();
    scheduleNextPrune();
}

// Copies arrive as the desktop's change notices, so nothing polls; the only timer left is the keep rule's next
// expiry, and only while the history is on.
void ClipboardHistory::scheduleNextPrune()
{
    m_scheduler.cancel(std::exchange(m_pruneTimer, 0));
    if (!m_started || !isEnabled() || !m_store)
        return;
    const std::optional<Date> due = m_store->nextPruneDate(m_ports.keepRule());
    if (!due)
        return;
    // Items older than the cutoff go, not items exactly at it: the timer fires just past the date.
    const double wait = std::clamp(due->seconds - m_clock.now().seconds + 0.001, 0.0, longestPruneWait);
    m_pruneTimer = m_scheduler.after(wait, [this] {
        m_pruneTimer = 0;
        pruneExpired();
    });
}

void ClipboardHistory::pruneExpired()
{
    if (!isEnabled() || !m_store)
        return;
    const size_t before = m_store->items().size();
    m_store->prune(m_ports.keepRule(), m_clock.now());
    if (m_store->items().size() != before)
        bumpRevision();
    else
        scheduleNextPrune();
}

void ClipboardHistory::pasteboardChanged()
{
    // Run from the event loop rather than inside the desktop's notice, and once for a burst of notices.
    if (m_noticePoll)
        return;
    m_noticePoll = m_scheduler.after(0, [this] {
        m_noticePoll = 0;
        pollNow();
    });
}

void ClipboardHistory::pollNow()
{
    poll(m_clock.now());
}

void ClipboardHistory::poll(Date now)
{
    const qint64 count = m_pasteboard.changeCount();
    if (count == m_lastChange)
        return;
    m_lastChange = count;
    if (!m_ports.isEnabled())
        return;
    if (m_paused)
        return;
    if (m_ownChanges.remove(count))
        return;
    // Read now: the next copy replaces what the pasteboard holds.
    std::optional<ClipboardPayload> kept = ClipboardCapture::keptContent(m_pasteboard.items());
    if (!kept || kept->isEmpty())
        return;
    if (!store()) {
        if (m_keyLook)
            m_waitingForKey.emplace(std::move(*kept), now);
        return;
    }
    record(std::move(*kept), now);
}

void ClipboardHistory::inBackground(std::function<void()> work, std::function<void()> done)
{
    if (m_ports.background) {
        m_ports.background->run(std::move(work), std::move(done));
        return;
    }
    work();
    done();
}

void ClipboardHistory::record(ClipboardPayload kept, Date now)
{
    ClipboardHistoryStore* history = store();
    struct Job
    {
        std::optional<ClipboardCapture> capture;
        bool held = false; // the history held this content when the copy came: nothing to write
        std::optional<ClipboardItem> written;
    };
    auto job = std::make_shared<Job>();
    QSet<QString> held;
    for (const ClipboardItem& item : history->items())
        held.insert(item.hash);
    const QString id = history->reserveId();
    inBackground(
        [job, history, kept = std::move(kept), held = std::move(held), id, now]() mutable {
            job->capture = ClipboardCapture::fromKept(std::move(kept));
            if (!job->capture)
                return;
            job->held = held.contains(job->capture->hash);
            if (!job->held)
                job->written = history->writePayload(*job->capture, now, id);
        },
        [this, alive = QPointer(this), job, id, clears = m_clears, now] {
            if (!alive)
                return;
            m_store->release(id);
            if (!job->capture)
                return;
            if (clears != m_clears) {
                if (job->written)
                    m_store->deleteFiles({id});
                return;
            }
            // A payload that could not be written records nothing; pruning goes on as after any copy.
            if (job->written || job->held)
                m_store->place(*job->capture, job->written, now);
            m_store->prune(m_ports.keepRule(), now);
            bumpRevision();
        });
}

void ClipboardHistory::noteOwnChange(qint64 changeCount)
{
    m_ownChanges.insert(changeCount);
    if (m_ownChanges.size() > maxOwnChanges)
        m_ownChanges.remove(*std::min_element(m_ownChanges.cbegin(), m_ownChanges.cend()));
}

void ClipboardHistory::refresh()
{
    m_lastChange = m_pasteboard.changeCount();
    if (m_ports.isEnabled()) {
        if (ClipboardHistoryStore* history = store())
            history->prune(m_ports.keepRule(), m_clock.now());
    }
    bumpRevision();
    Q_EMIT statusChanged();
}

void ClipboardHistory::setPaused(bool paused)
{
    const bool changed = paused != m_paused;
    m_paused = paused;
    m_defaults.set(pausedKey, paused);
    if (!paused)
        m_lastChange = m_pasteboard.changeCount();
    Q_EMIT statusChanged();
    if (changed)
        Q_EMIT isPausedChanged();
}

bool ClipboardHistory::hasHistory() const
{
    if (m_store)
        return !m_store->items().empty();
    return QFileInfo::exists(ClipboardHistoryStore::defaultFolder() + QLatin1Char('/') +
                             ClipboardHistoryStore::indexName);
}

ClipboardHistoryStore* ClipboardHistory::store()
{
    if (m_store || !m_makeStore)
        return m_store.get();
    StoreAccess made = m_makeStore();
    m_store = std::move(made.store);
    if (m_store && m_ports.background)
        m_store->setBackground(m_ports.background);
    setKeyProblem(m_store ? Keychain::Problem::None : made.problem);
    if (!m_store && made.waiting)
        lookForKeySoon();
    return m_store.get();
}

void ClipboardHistory::setKeyProblem(Keychain::Problem problem)
{
    if (problem == m_keyProblem)
        return;
    m_keyProblem = problem;
    Q_EMIT keyProblemChanged();
}

// A keychain that answers after the copy that asked it (a slow start, or no answer before its time limit) is asked
// again shortly, and no longer than it has a read under way.
void ClipboardHistory::lookForKeySoon()
{
    if (m_keyLook)
        return;
    m_keyLook = m_scheduler.after(keyLookInterval, [this] {
        m_keyLook = 0;
        if (m_store || !isEnabled()) {
            m_waitingForKey.reset();
            return;
        }
        const Keychain::Problem before = m_keyProblem;
        if (store() && m_waitingForKey)
            record(m_waitingForKey->first, m_waitingForKey->second);
        else if (m_store || m_keyProblem != before)
            bumpRevision();
        // Kept only while the keychain may still answer: no copy waits in memory once it gave no key.
        if (!m_keyLook)
            m_waitingForKey.reset();
    });
}

// Every change of the items passes here, and any of them can move the next expiry.
void ClipboardHistory::bumpRevision()
{
    ++m_revision;
    scheduleNextPrune();
    Q_EMIT revisionChanged();
}

void ClipboardHistory::clear()
{
    ++m_clears;
    if (ClipboardHistoryStore* history = store()) {
        history->clearUnpinned();
        m_clearFailure.clear();
    } else {
        const Result<void> removed = ClipboardHistoryStore::removeFiles(ClipboardHistoryStore::defaultFolder());
        m_clearFailure = removed ? QString() : removed.error();
    }
    bumpRevision();
}

void ClipboardHistory::setPinned(const QString& id, bool pinned)
{
    if (ClipboardHistoryStore* history = store())
        history->setPinned(id, pinned);
    bumpRevision();
}

void ClipboardHistory::remove(const ClipboardItem& item)
{
    if (ClipboardHistoryStore* history = store())
        history->remove(item.id);
    bumpRevision();
}

void ClipboardHistory::paste(const ClipboardItem& item)
{
    ClipboardHistoryStore* history = store();
    const std::optional<ClipboardPayload> payload = history ? history->payload(item.id) : std::nullopt;
    if (!payload) {
        bumpRevision();
        m_ports.beep();
        return;
    }
    if (m_ports.isTrusted()) {
        m_ports.pasteItems(*payload);
        return;
    }
    copyToPasteboard(*payload);
    Q_EMIT permissionNeeded();
}

void ClipboardHistory::copyToPasteboard(const ClipboardPayload& payload)
{
    // One write replaces the content, so there is one change to report.
    m_pasteboard.write(payload);
    noteOwnChange(m_pasteboard.changeCount());
}

ClipboardRichText ClipboardHistory::snippetContent(const ClipboardItem& item)
{
    ClipboardRichText content;
    content.text = item.text;
    if (item.kind == ClipboardItem::Kind::Picture)
        return content;
    ClipboardHistoryStore* history = store();
    const std::optional<ClipboardPayload> payload = history ? history->payload(item.id) : std::nullopt;
    if (!payload)
        return content;
    if (item.kind == ClipboardItem::Kind::RichText)
        return ClipboardRichText::fromPayload(*payload).value_or(content);
    if (item.kind == ClipboardItem::Kind::Text) {
        // The index keeps only the beginning of a long text; the payload has all of it.
        if (const std::optional<ClipboardCapture> whole = ClipboardCapture::make(*payload))
            content.text = whole->text;
        return content;
    }
    QStringList paths;
    for (const PasteboardItem& map : *payload) {
        if (!map.contains(pasteboard_type::FileUrl))
            continue;
        const QUrl url(QString::fromUtf8(map.value(pasteboard_type::FileUrl)), QUrl::StrictMode);
        if (url.isValid() && !url.isEmpty())
            paths.append(url.path(QUrl::FullyDecoded));
    }
    content.text = paths.join(QLatin1Char('\n'));
    return content;
}

std::optional<QString> ClipboardHistory::saveAsSnippet(const ClipboardItem& item)
{
    const ClipboardRichText content = snippetContent(item);
    if (!m_snippets)
        return std::nullopt;
    const std::optional<QString> id =
        m_ports.newSnippet ? m_ports.newSnippet() : std::optional(m_snippets->addSnippet(std::nullopt).id);
    if (!id)
        return std::nullopt;
    std::optional<Snippet> snippet = m_snippets->snippet(*id);
    if (!snippet)
        return std::nullopt;
    snippet->text = content.text;
    snippet->rich = content.rich;
    m_snippets->pictures().storePictures(content.pictures);
    m_snippets->update(*snippet);
    return snippet->id;
}

QByteArrayList ClipboardHistory::encodedPictures(const ClipboardItem& item)
{
    if (item.kind != ClipboardItem::Kind::Picture)
        return {};
    ClipboardHistoryStore* history = store();
    const std::optional<ClipboardPayload> payload = history ? history->payload(item.id) : std::nullopt;
    if (!payload)
        return {};
    QByteArrayList encoded;
    for (const QString& type : {pasteboard_type::Png, pasteboard_type::Jpeg, pasteboard_type::Tiff}) {
        // Only the first item with this type counts.
        const auto found = std::find_if(payload->cbegin(), payload->cend(),
                                        [&](const PasteboardItem& map) { return map.contains(type); });
        if (found != payload->cend())
            encoded.append(found->value(type));
    }
    return encoded;
}

} // namespace zv
