#pragma once

#include "SnippetExpansion.h"
#include "core/Scheduler.h"
#include "library/SnippetLibrary.h"
#include "platform/KeyPoster.h"
#include "platform/Pasteboard.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

// Puts content into the application that has the keyboard focus: Delete presses for the typed abbreviation, the
// content through the pasteboard and the paste keystroke, Left-arrow presses back to the cursor mark, and the
// pasteboard's previous content restored shortly afterwards. Every posted key carries the own-event mark (the key
// poster adds it); every item written for pasting carries the transient marker, so clipboard history skips it.
class TextInserter
{
public:
    static constexpr double restoreDelay = 0.35;

    TextInserter(Pasteboard& pasteboard, KeyPoster& poster, Scheduler& scheduler, SnippetExpansion expansion);
    ~TextInserter();

    // Deletes `deleteCount` characters before the caret and pastes the snippet with its placeholders filled in.
    void insert(const Snippet& snippet, int deleteCount);
    // Pastes one item (the transient marker is added) and restores the pasteboard later.
    void paste(PasteboardItem item);
    // Clipboard history's paste: writes `items` (each marked transient), reports the write through
    // onPasteboardWrite, and posts the paste keystroke, or calls `postPaste` instead when given.
    void pasteItems(const QList<PasteboardItem>& items, std::function<void()> postPaste = {});

    void postDeletes(int count);
    void postCaretMoves(int count);
    // Caret moves after a paste: posted once the application has taken the pasted content.
    void moveCaretOnceTaken(int count);

    // Told the pasteboard's change count after a restore and after pasteItems wrote; clipboard history uses it to
    // skip those changes. Never called for a snippet's own paste, which the transient marker covers.
    std::function<void(qint64 changeCount)> onPasteboardWrite;

    static PasteboardItem makeTransientItem(PasteboardItem item);

private:
    struct PendingRestore
    {
        Scheduler::TimerId timer = 0;
        qint64 changeCount = 0;
        QList<PasteboardItem> snapshot;
    };

    QList<PasteboardItem> takeSnapshot();
    qint64 writeForPaste(const QList<PasteboardItem>& items);
    void scheduleRestore(qint64 changeCount, QList<PasteboardItem> snapshot);
    void restoreIfUnchanged();
    void restoreItems(const QList<PasteboardItem>& snapshot);

    Pasteboard& m_pasteboard;
    KeyPoster& m_poster;
    Scheduler& m_scheduler;
    SnippetExpansion m_expansion;
    std::optional<PendingRestore> m_pending;
    // Callbacks left with the pasteboard or the scheduler check it before they touch this object.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zv
