#include "TextInserter.h"

#include "platform/KeyCodes.h"

namespace zv {

TextInserter::TextInserter(Pasteboard& pasteboard, KeyPoster& poster, Scheduler& scheduler, SnippetExpansion expansion)
    : m_pasteboard(pasteboard)
    , m_poster(poster)
    , m_scheduler(scheduler)
    , m_expansion(std::move(expansion))
{ }

TextInserter::~TextInserter()
{
    if (m_pending)
        m_scheduler.cancel(m_pending->timer);
}

void TextInserter::insert(const Snippet& snippet, int deleteCount)
{
    // Read before anything is written, so that "{clipboard}" stands for what the user had copied.
    const std::optional<QString> clipboard = m_pasteboard.string();
    PasteboardItem item;
    int cursorOffset = 0;
    if (snippet.rich) {
        ExpandedRichItem expanded = m_expansion.expandRich(*snippet.rich, clipboard);
        item = std::move(expanded.item);
        cursorOffset = expanded.cursorOffset;
    } else {
        const ExpandedText expanded = m_expansion.expandText(snippet.text, clipboard);
        item.insert(pasteboard_type::PlainText, expanded.text.toUtf8());
        cursorOffset = expanded.cursorOffset;
    }
    postDeletes(deleteCount);
    paste(std::move(item));
    moveCaretOnceTaken(cursorOffset);
}

// An X11 application fetches the pasted content only after it has read the paste keystroke, and reads the keys
// after it meanwhile: caret moves posted at once would land before the text. They wait until the content is
// taken, and at most until the restore, after which the content is gone anyway.
void TextInserter::moveCaretOnceTaken(int count)
{
    if (count <= 0)
        return;
    struct Pending
    {
        bool done = false;
        Scheduler::TimerId timer = 0;
    };
    auto pending = std::make_shared<Pending>();
    const std::weak_ptr<bool> alive = m_alive;
    auto move = [this, alive, pending, count] {
        if (alive.expired() || pending->done)
            return;
        pending->done = true;
        if (pending->timer)
            m_scheduler.cancel(std::exchange(pending->timer, 0));
        postCaretMoves(count);
    };
    m_pasteboard.whenContentTaken(move);
    if (!pending->done)
        pending->timer = m_scheduler.after(restoreDelay, [pending, move] {
            pending->timer = 0;
            move();
        });
}

void TextInserter::postDeletes(int count)
{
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
    QList<PasteboardItem> snapshot = takeSnapshot();
    const qint64 changeCount = writeForPaste({ makeTransientItem(std::move(item)) });
    m_poster.postPaste();
    scheduleRestore(changeCount, std::move(snapshot));
}

void TextInserter::pasteItems(const QList<PasteboardItem>& items, std::function<void()> postPaste)
{
    QList<PasteboardItem> snapshot = takeSnapshot();
    QList<PasteboardItem> marked;
    marked.reserve(items.size());
    for (const PasteboardItem& item : items)
        marked.append(makeTransientItem(item));
    const qint64 changeCount = writeForPaste(marked);
    if (onPasteboardWrite)
        onPasteboardWrite(changeCount);
    if (postPaste)
        postPaste();
    else
        m_poster.postPaste();
    scheduleRestore(changeCount, std::move(snapshot));
}

// A paste that follows an earlier one before its restore would otherwise snapshot the earlier paste's content and
// later restore that, losing what the user had copied. While the pasteboard still holds the earlier paste, the new
// paste takes over the earlier snapshot and the earlier restore is cancelled. When someone wrote in between, the
// earlier restore would do nothing anyway, and the current content is the one to keep.
QList<PasteboardItem> TextInserter::takeSnapshot()
{
    if (m_pending) {
        std::optional<PendingRestore> pending = std::exchange(m_pending, std::nullopt);
        m_scheduler.cancel(pending->timer);
        if (m_pasteboard.changeCount() == pending->changeCount)
            return std::move(pending->snapshot);
    }
    return m_pasteboard.items();
}

qint64 TextInserter::writeForPaste(const QList<PasteboardItem>& items)
{
    m_pasteboard.clear();
    m_pasteboard.write(items);
    return m_pasteboard.changeCount();
}

void TextInserter::scheduleRestore(qint64 changeCount, QList<PasteboardItem> snapshot)
{
    PendingRestore pending;
    pending.changeCount = changeCount;
    pending.snapshot = std::move(snapshot);
    pending.timer = m_scheduler.after(restoreDelay, [this] { restoreIfUnchanged(); });
    m_pending = std::move(pending);
}

void TextInserter::restoreIfUnchanged()
{
    if (!m_pending)
        return;
    const PendingRestore pending = std::exchange(m_pending, std::nullopt).value();
    if (m_pasteboard.changeCount() != pending.changeCount)
        return;
    restoreItems(pending.snapshot);
    if (onPasteboardWrite)
        onPasteboardWrite(m_pasteboard.changeCount());
}

void TextInserter::restoreItems(const QList<PasteboardItem>& snapshot)
{
    m_pasteboard.clear();
    if (!snapshot.isEmpty())
        m_pasteboard.write(snapshot);
}

} // namespace zv
