#pragma once

#include "ExpansionTiming.h"
#include "SnippetExpansion.h"
#include "core/Scheduler.h"
#include "library/SnippetLibrary.h"
#include "platform/KeyPoster.h"
#include "platform/KeyboardHold.h"
#include "platform/Pasteboard.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

// What the user typed after the abbreviation while the expansion waited: it reached the application before the
// Delete presses, so it is deleted with the abbreviation and typed again after the snippet. An interrupted
// expansion (a key that is no text, a click) is not inserted, leaving the text as typed.
struct TypedAfter
{
    // A key press, pressed again after the snippet.
    struct Press
    {
        int keyCode = 0;
        quint64 flags = 0;
        bool operator==(const Press&) const = default;
    };

    QString text;
    bool interrupted = false;
    // A dead-key sequence typed after `text` and not finished yet: the application shows nothing for it, yet the
    // first Delete press would go to it. A Space press finishes it with one character, deleted with the rest, and
    // its presses are pressed again after the snippet, for the key that finishes it.
    QList<Press> unfinished;
};
// Asked as late as possible before the Delete presses: every key that comes before them must be counted.
using TypedAfterQuery = std::function<TypedAfter()>;

// Puts content into the application that has the keyboard focus: Delete presses for the typed abbreviation, the
// content through the pasteboard and the paste keystroke, Left-arrow presses back to the cursor mark, and the
// pasteboard's previous content restored shortly afterwards. Where the pasteboard has a paste selection (X11's
// PRIMARY, which terminals paste), the content is offered there too and the selection restored by the same rules.
// Every posted key carries the own-event mark (the key poster adds it); every item written for pasting carries the
// transient marker, so clipboard history skips it.
class TextInserter : public QObject
{
    Q_OBJECT
public:
    static constexpr double restoreDelay = 0.35;
    // An application slower than the restore delay (a busy machine) must not paste what the pasteboard held
    // before: after a paste keystroke the restore waits until the application has read the pasted content, a
    // moment more for its other formats, and this long after the paste at the most.
    static constexpr double longestRestoreWait = 2.0;
    static constexpr double restoreAfterTaken = 0.1;
    // The user's keys typed during an insertion are held from just before the Delete presses until the
    // application has put the pasted content in: it takes the content after reading the paste keystroke, and a key
    // read meanwhile would land before the snippet. Some toolkits (GTK 4) read the transfer through a stream and
    // put the content in a few turns of their event loop after the take: a settle covers it, for the user's keys
    // and for ours that wait for the take (caret moves, keys typed during the wait), which go first. An application
    // that never takes the content keeps the user's keys no longer than `longestHold`.
    static constexpr double holdAfterTaken = 0.15;
    static constexpr double longestHold = 0.8;
    // The content is written during the wait, once the pasteboard is ready for it: checked this often, this many
    // times, then left to the insertion.
    static constexpr double writeAheadCheckInterval = 0.001;
    static constexpr int maxWriteAheadChecks = 25;

    struct Deps
    {
        Pasteboard& pasteboard;
        KeyPoster& poster;
        Scheduler& scheduler;
        SnippetExpansion expansion;
        // None: keys the user types during an insertion go to the application at once.
        KeyboardHold* hold = nullptr;
    };

    explicit TextInserter(Deps deps, QObject* parent = nullptr);
    ~TextInserter() override;

    // Reads what an insertion of `snippet` needs of the pasteboards (their content, to restore it, and the text
    // for "{clipboard}") ahead of time, while the expansion waits for the application to take the typed keys, and
    // then writes the snippet's content for the paste as soon as the pasteboards can take it. An insertion uses
    // what was read or written only while each pasteboard's change count is still the one seen here.
    // The user's keys are asked for here too: taking them can outlast the wait, and the insertion must not begin
    // before they are taken (see isHoldAnswered).
    void prepare(const Snippet& snippet);
    // Whether the user's keys asked for by `prepare` are taken, or refused: the insertion then holds them at once.
    bool isHoldAnswered() const;
    // What the user had copied, for the snippet's "{clipboard}" (none for a snippet without it): the prepared text
    // while it is current, else read now.
    std::optional<QString> clipboardText(const Snippet& snippet);

    // Deletes `deleteCount` characters before the caret and pastes the snippet with its placeholders filled in.
    // What `typedAfter` reports is deleted too and typed again after the snippet, at its cursor, as if the
    // expansion had been instant; false when it reports an interrupted expansion and nothing was posted. `timing`,
    // when given, is marked at each step up to the paste keystroke.
    bool insert(const Snippet& snippet, int deleteCount, const TypedAfterQuery& typedAfter = {},
                ExpansionTiming* timing = nullptr);
    // Pastes one item (the transient marker is added) and restores the pasteboard later.
    void paste(PasteboardItem item);
    // Clipboard history's paste: writes `items` (each marked transient), reports the write through
    // pasteboardWritten, and posts the paste keystroke, or calls `postPaste` instead when given.
    void pasteItems(const QList<PasteboardItem>& items, std::function<void()> postPaste = {});

    // Posting anything new first posts the keys still waiting for the previous paste to be taken.
    void postDeletes(int count);
    void postCaretMoves(int count);
    // Caret moves, then `thenType`, then `thenPress`, after a paste: posted once the application has taken the
    // pasted content.
    void moveCaretOnceTaken(int count, const QString& thenType = {}, const QList<TypedAfter::Press>& thenPress = {});

    static PasteboardItem makeTransientItem(PasteboardItem item);

Q_SIGNALS:
    // The pasteboard's change count after a restore and after pasteItems wrote; clipboard history uses it to skip
    // those changes. Never sent for a snippet's own paste, which the transient marker covers.
    void pasteboardWritten(qint64 changeCount);

private:
    // One pasteboard written for a paste: what it held before and its change count after our write.
    struct Written
    {
        Pasteboard* pasteboard = nullptr;
        qint64 changeCount = 0;
        QList<PasteboardItem> snapshot;
    };
    // A pasteboard's content read ahead by `prepare`, valid while its change count is unchanged.
    struct Prepared
    {
        Pasteboard* pasteboard = nullptr;
        qint64 changeCount = 0;
        QList<PasteboardItem> items;
    };
    struct PendingRestore
    {
        Scheduler::TimerId timer = 0;
        QList<Written> written;
        bool waitsForTake = false; // a paste keystroke went out and its content has not been read yet
        bool overdue = false; // the restore delay has passed while waiting
        // Written ahead for the insertion of this snippet, whose paste keystroke is still to come.
        std::optional<Snippet> writtenAheadFor;
        int cursorOffset = 0;
        int plainCursorOffset = 0;
    };
    // A snippet's content for the paste, placeholders filled in.
    struct Content
    {
        PasteboardItem item;
        int cursorOffset = 0;
        int plainCursorOffset = 0; // where the application takes only the plain text
    };

    Content contentFor(const Snippet& snippet);
    void writeAheadWhenReady(const Snippet& snippet, int checksLeft);
    std::optional<PendingRestore> takeWrittenAhead(const Snippet& snippet);
    bool holdsOurContent(const Pasteboard* pasteboard) const;
    QList<Pasteboard*> pasteboards() const;
    std::optional<Written> takeOverPending(Pasteboard* pasteboard);
    QList<PasteboardItem> currentItems(Pasteboard* pasteboard);
    QList<Written> writeForPaste(const QList<PasteboardItem>& items);
    void scheduleRestore(QList<Written> written, bool pasteKeystrokePosted);
    void restoreWhenDue();
    void listenForTake();
    // `plainCount` applies instead of `count` when the application took the plain text of a rich paste.
    void moveCaretOnceTaken(int count, int plainCount, const QString& thenType,
                            const QList<TypedAfter::Press>& thenPress);
    void contentTaken();
    void restoreIfUnchanged();
    void restoreItems(Pasteboard& pasteboard, const QList<PasteboardItem>& snapshot);
    void postWaitingKeys();
    void askForUserKeys();
    void holdUserKeys();
    void releaseUserKeys();
    void releaseUserKeysAfter(double seconds);

    Pasteboard& m_pasteboard;
    KeyPoster& m_poster;
    Scheduler& m_scheduler;
    SnippetExpansion m_expansion;
    std::optional<PendingRestore> m_pending;
    QList<Prepared> m_prepared;
    std::optional<std::pair<qint64, std::optional<QString>>> m_preparedClipboard; // change count, text
    std::function<void()> m_waitingKeys; // the keys of the last paste still waiting for it to be taken
    QString m_takenType; // the type the application read of the last paste; empty until it read
    Scheduler::TimerId m_writeAhead = 0;
    KeyboardHold* m_hold = nullptr;
    bool m_holding = false;
    Scheduler::TimerId m_holdTimer = 0;
    // Callbacks left with the pasteboard or the scheduler check it before they touch this object.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zv
