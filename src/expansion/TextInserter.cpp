#include "TextInserter.h"

#include "core/Text.h"
#include "platform/KeyCodes.h"

#include <algorithm>

namespace zv {

TextInserter::TextInserter(Deps deps, QObject* parent)
    : QObject(parent)
    , m_pasteboard(deps.pasteboard)
    , m_poster(deps.poster)
    , m_scheduler(deps.scheduler)
    , m_expansion(std::move(deps.expansion))
    , m_hold(deps.hold)
{ }

TextInserter::~TextInserter()
{
    m_scheduler.cancel(m_writeAhead);
    if (m_pending)
        m_scheduler.cancel(m_pending->timer);
    releaseUserKeys();
}

namespace {

bool usesClipboard(const Snippet& snippet)
{
    static const QString token = QStringLiteral("{clipboard}");
    return snippet.text.contains(token) ||
        (snippet.rich && RichText::plainText(snippet.rich->paragraphs).contains(token));
}

} // namespace

void TextInserter::prepare(const Snippet& snippet)
{
    m_prepared.clear();
    m_preparedClipboard.reset();
    if (usesClipboard(snippet))
        m_preparedClipboard.emplace(m_pasteboard.changeCount(), m_pasteboard.string());
    for (Pasteboard* pasteboard : pasteboards()) {
        if (!holdsOurContent(pasteboard))
            m_prepared.append({pasteboard, pasteboard->changeCount(), pasteboard->items()});
    }
    // Not at once: whoever prepares may still ask for the text for "{clipboard}", which the write would replace.
    m_scheduler.cancel(m_writeAhead);
    m_writeAhead = m_scheduler.after(0, [this, snippet] { writeAheadWhenReady(snippet, maxWriteAheadChecks); });
    askForUserKeys();
}

bool TextInserter::isHoldAnswered() const
{
    return !m_holding || m_hold->isAnswered();
}

// The content goes to the pasteboards during the wait, so that the insertion has only its keys left to post. Not
// over the content of an earlier paste that the application has not taken yet, nor over content written ahead for
// another insertion.
void TextInserter::writeAheadWhenReady(const Snippet& snippet, int checksLeft)
{
    m_writeAhead = 0;
    if (m_waitingKeys || (m_pending && (m_pending->waitsForTake || m_pending->writtenAheadFor)))
        return;
    if (!m_pasteboard.isReadyToWrite()) {
        if (checksLeft > 0)
            m_writeAhead = m_scheduler.after(
                writeAheadCheckInterval, [this, snippet, checksLeft] { writeAheadWhenReady(snippet, checksLeft - 1); });
        return;
    }
    Content content = contentFor(snippet);
    PendingRestore ahead;
    ahead.written = writeForPaste({makeTransientItem(std::move(content.item))});
    ahead.writtenAheadFor = snippet;
    ahead.cursorOffset = content.cursorOffset;
    ahead.plainCursorOffset = content.plainCursorOffset;
    // Should the insertion never come, the pasteboards get their content back all the same.
    ahead.timer = m_scheduler.after(longestRestoreWait, [this] { restoreIfUnchanged(); });
    m_pending = std::move(ahead);
}

// The content written ahead for `snippet`, while nobody has written to the pasteboards since.
std::optional<TextInserter::PendingRestore> TextInserter::takeWrittenAhead(const Snippet& snippet)
{
    if (!m_pending || m_pending->writtenAheadFor != snippet)
        return std::nullopt;
    const bool unchanged = std::all_of(m_pending->written.begin(), m_pending->written.end(),
                                       [](const Written& w) { return w.pasteboard->changeCount() == w.changeCount; });
    if (!unchanged)
        return std::nullopt;
    m_scheduler.cancel(m_pending->timer);
    return std::exchange(m_pending, std::nullopt);
}

// Whether `pasteboard` still holds what one of our pastes wrote.
bool TextInserter::holdsOurContent(const Pasteboard* pasteboard) const
{
    return m_pending &&
        std::any_of(m_pending->written.begin(), m_pending->written.end(), [pasteboard](const Written& earlier) {
               return earlier.pasteboard == pasteboard && earlier.changeCount == pasteboard->changeCount();
           });
}

std::optional<QString> TextInserter::clipboardText(const Snippet& snippet)
{
    if (!usesClipboard(snippet))
        return std::nullopt;
    if (m_preparedClipboard && m_preparedClipboard->first == m_pasteboard.changeCount())
        return m_preparedClipboard->second;
    return m_pasteboard.string();
}

// What `pasteboard` holds now: read ahead by `prepare` when nothing changed since, else read here.
QList<PasteboardItem> TextInserter::currentItems(Pasteboard* pasteboard)
{
    for (const Prepared& prepared : std::as_const(m_prepared)) {
        if (prepared.pasteboard == pasteboard && prepared.changeCount == pasteboard->changeCount())
            return prepared.items;
    }
    return pasteboard->items();
}

bool TextInserter::insert(const Snippet& snippet, int deleteCount, const TypedAfterQuery& typedAfter,
                          ExpansionTiming* timing)
{
    using Step = ExpansionTiming::Step;
    postWaitingKeys();
    m_scheduler.cancel(std::exchange(m_writeAhead, 0));
    QList<Written> written;
    int cursorOffset = 0;
    int plainCursorOffset = 0;
    // Everything that waits for other applications (their clipboard content) is done before the keys typed
    // meanwhile are counted, so that no key of the user's can come between the count and the Delete presses.
    if (std::optional<PendingRestore> ahead = takeWrittenAhead(snippet)) {
        written = std::move(ahead->written);
        cursorOffset = ahead->cursorOffset;
        plainCursorOffset = ahead->plainCursorOffset;
        markStep(timing, Step::Fill);
    } else {
        Content content = contentFor(snippet);
        markStep(timing, Step::Fill);
        cursorOffset = content.cursorOffset;
        plainCursorOffset = content.plainCursorOffset;
        written = writeForPaste({makeTransientItem(std::move(content.item))});
    }
    markStep(timing, Step::Clipboard);
    // Held before the count: a key typed after it reaches the application only once the snippet is in.
    holdUserKeys();
    markStep(timing, Step::Hold);
    const TypedAfter typed = typedAfter ? typedAfter() : TypedAfter {};
    markStep(timing, Step::Recount);
    if (typed.interrupted)
        releaseUserKeys();
    else {
        const bool finishing = !typed.unfinished.isEmpty();
        if (finishing) {
            postWaitingKeys();
            m_poster.postKey(keys::Space, 0);
        }
        postDeletes(deleteCount + text::graphemeCount(typed.text) + (finishing ? 1 : 0));
        markStep(timing, Step::Deletes);
        m_poster.postPaste();
        markStep(timing, Step::Paste);
    }
    scheduleRestore(std::move(written), !typed.interrupted);
    if (typed.interrupted)
        return false;
    moveCaretOnceTaken(cursorOffset, plainCursorOffset, typed.text, typed.unfinished);
    return true;
}

// Read before anything is written, so that "{clipboard}" stands for what the user had copied; a snippet without it
// does not wait for the clipboard's owner.
TextInserter::Content TextInserter::contentFor(const Snippet& snippet)
{
    const std::optional<QString> clipboard = clipboardText(snippet);
    if (snippet.rich) {
        ExpandedRichItem expanded = m_expansion.expandRich(*snippet.rich, clipboard);
        return {std::move(expanded.item), expanded.cursorOffset, expanded.plainCursorOffset};
    }
    const ExpandedText expanded = m_expansion.expandText(snippet.text, clipboard);
    return {PasteboardItem {{pasteboard_type::PlainText, expanded.text.toUtf8()}}, expanded.cursorOffset,
            expanded.cursorOffset};
}

// An X11 application fetches the pasted content only after it has read the paste keystroke, and reads the keys
// after it meanwhile: caret moves or text posted at once would land before the pasted text. They wait until the
// content is taken, and at most until the restore, after which the content is gone anyway.
void TextInserter::moveCaretOnceTaken(int count, const QString& thenType, const QList<TypedAfter::Press>& thenPress)
{
    moveCaretOnceTaken(count, count, thenType, thenPress);
}

void TextInserter::moveCaretOnceTaken(int count, int plainCount, const QString& thenType,
                                      const QList<TypedAfter::Press>& thenPress)
{
    if (count <= 0 && plainCount <= 0 && thenType.isEmpty() && thenPress.isEmpty())
        return;
    struct Pending
    {
        bool done = false;
        Scheduler::TimerId timer = 0;
    };
    auto pending = std::make_shared<Pending>();
    const std::weak_ptr<bool> alive = m_alive;
    auto post = [this, alive, pending, count, plainCount, thenType, thenPress] {
        if (alive.expired() || pending->done)
            return;
        pending->done = true;
        if (pending->timer)
            m_scheduler.cancel(std::exchange(pending->timer, 0));
        postCaretMoves(m_takenType == pasteboard_type::PlainText ? plainCount : count);
        if (!thenType.isEmpty())
            m_poster.postText(thenType);
        for (const TypedAfter::Press& press : thenPress)
            m_poster.postKey(press.keyCode, press.flags);
    };
    m_waitingKeys = post;
    listenForTake();
    if (!pending->done)
        pending->timer = m_scheduler.after(longestRestoreWait, [pending, post] {
            pending->timer = 0;
            post();
        });
}

// One listener for both waiters, the keys after a paste and the restore: a pasteboard keeps one.
void TextInserter::listenForTake()
{
    const std::weak_ptr<bool> alive = m_alive;
    for (Pasteboard* pasteboard : pasteboards()) {
        pasteboard->whenContentTaken([this, alive](const QString& type) {
            if (alive.expired())
                return;
            m_takenType = type;
            contentTaken();
        });
    }
}

void TextInserter::contentTaken()
{
    if (m_pending && m_pending->waitsForTake) {
        m_pending->waitsForTake = false;
        if (m_pending->overdue) {
            m_scheduler.cancel(m_pending->timer);
            m_pending->timer = m_scheduler.after(restoreAfterTaken, [this] { restoreIfUnchanged(); });
        }
    }
    releaseUserKeysAfter(holdAfterTaken);
}

void TextInserter::postWaitingKeys()
{
    if (auto waiting = std::exchange(m_waitingKeys, nullptr))
        waiting();
}

void TextInserter::postDeletes(int count)
{
    postWaitingKeys();
    for (int i = 0; i < count; ++i)
        m_poster.postKey(keys::Delete, 0);
}

void TextInserter::postCaretMoves(int count)
{
    for (int i = 0; i < count; ++i)
        m_poster.postKey(keys::LeftArrow, 0);
}

PasteboardItem TextInserter::makeTransientItem(PasteboardItem item)
{
    item.insert(pasteboard_type::Transient, QByteArray());
    return item;
}

void TextInserter::paste(PasteboardItem item)
{
    postWaitingKeys();
    QList<Written> written = writeForPaste({makeTransientItem(std::move(item))});
    m_poster.postPaste();
    scheduleRestore(std::move(written), true);
}

void TextInserter::pasteItems(const QList<PasteboardItem>& items, std::function<void()> postPaste)
{
    postWaitingKeys();
    QList<PasteboardItem> marked;
    marked.reserve(items.size());
    for (const PasteboardItem& item : items)
        marked.append(makeTransientItem(item));
    QList<Written> written = writeForPaste(marked);
    Q_EMIT pasteboardWritten(written.first().changeCount);
    if (postPaste)
        postPaste();
    else
        m_poster.postPaste();
    scheduleRestore(std::move(written), true);
}

// The general pasteboard first; then the paste selection, where there is one.
QList<Pasteboard*> TextInserter::pasteboards() const
{
    QList<Pasteboard*> list {&m_pasteboard};
    if (Pasteboard* selection = m_pasteboard.pasteSelection())
        list.append(selection);
    return list;
}

// A paste that follows an earlier one before its restore would otherwise snapshot the earlier paste's content and
// later restore that, losing what the user had copied. While a pasteboard still holds the earlier paste, the new
// paste takes over the earlier snapshot. When someone wrote in between, the earlier restore would do nothing
// anyway, and the current content is the one to keep.
std::optional<TextInserter::Written> TextInserter::takeOverPending(Pasteboard* pasteboard)
{
    if (!m_pending)
        return std::nullopt;
    for (Written& earlier : m_pending->written) {
        if (earlier.pasteboard == pasteboard && pasteboard->changeCount() == earlier.changeCount)
            return std::move(earlier);
    }
    return std::nullopt;
}

QList<TextInserter::Written> TextInserter::writeForPaste(const QList<PasteboardItem>& items)
{
    QList<Written> written;
    for (Pasteboard* pasteboard : pasteboards()) {
        std::optional<Written> earlier = takeOverPending(pasteboard);
        Written entry = earlier ? std::move(*earlier) : Written {pasteboard, 0, currentItems(pasteboard)};
        // One write replaces the content: a clear first would be one more change of owner on X11, for clipboard
        // managers an empty clipboard, and a round trip to the owner whose content it drops.
        pasteboard->write(items);
        entry.changeCount = pasteboard->changeCount();
        written.append(std::move(entry));
    }
    m_prepared.clear();
    m_preparedClipboard.reset();
    if (m_pending)
        m_scheduler.cancel(std::exchange(m_pending, std::nullopt)->timer);
    return written;
}

void TextInserter::scheduleRestore(QList<Written> written, bool pasteKeystrokePosted)
{
    m_takenType.clear();
    PendingRestore pending;
    pending.written = std::move(written);
    pending.waitsForTake = pasteKeystrokePosted;
    pending.timer = m_scheduler.after(restoreDelay, [this] { restoreWhenDue(); });
    m_pending = std::move(pending);
    if (pasteKeystrokePosted)
        listenForTake();
}

void TextInserter::restoreWhenDue()
{
    if (!m_pending)
        return;
    if (!m_pending->waitsForTake) {
        restoreIfUnchanged();
        return;
    }
    m_pending->overdue = true;
    m_pending->timer = m_scheduler.after(longestRestoreWait - restoreDelay, [this] { restoreIfUnchanged(); });
}

void TextInserter::restoreIfUnchanged()
{
    if (!m_pending)
        return;
    const PendingRestore pending = std::exchange(m_pending, std::nullopt).value();
    for (const Written& written : pending.written) {
        if (written.pasteboard->changeCount() != written.changeCount)
            continue;
        restoreItems(*written.pasteboard, written.snapshot);
        if (written.pasteboard == &m_pasteboard)
            Q_EMIT pasteboardWritten(m_pasteboard.changeCount());
    }
    // Keys still waiting for a paste that was never taken follow the restore; once it was taken, they wait for
    // the settle after the take, which may end later than a restore that was overdue.
    if (pending.waitsForTake) {
        postWaitingKeys();
        releaseUserKeys();
    }
}

// Keys typed from now on wait until the insertion is over; should no insertion follow, they go on after the
// longest hold all the same.
void TextInserter::askForUserKeys()
{
    if (!m_hold)
        return;
    m_hold->ask();
    m_holding = true;
    releaseUserKeysAfter(longestHold);
}

void TextInserter::holdUserKeys()
{
    if (!m_hold)
        return;
    m_holding = m_hold->hold();
    if (m_holding)
        releaseUserKeysAfter(longestHold);
    else
        m_scheduler.cancel(std::exchange(m_holdTimer, 0));
}

void TextInserter::releaseUserKeysAfter(double seconds)
{
    m_scheduler.cancel(m_holdTimer);
    m_holdTimer = m_scheduler.after(seconds, [this] {
        m_holdTimer = 0;
        postWaitingKeys();
        releaseUserKeys();
    });
}

void TextInserter::releaseUserKeys()
{
    if (m_holdTimer)
        m_scheduler.cancel(std::exchange(m_holdTimer, 0));
    if (std::exchange(m_holding, false))
        m_hold->release();
}

void TextInserter::restoreItems(Pasteboard& pasteboard, const QList<PasteboardItem>& snapshot)
{
    if (snapshot.isEmpty())
        pasteboard.clear();
    else
        pasteboard.write(snapshot);
}

} // namespace zv
