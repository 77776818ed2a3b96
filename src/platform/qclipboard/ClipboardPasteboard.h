#pragma once

#include "platform/Pasteboard.h"

#include <QClipboard>

#include <memory>

class QMimeData;

namespace zv {

class SelectionRequests;

// The general pasteboard over the desktop clipboard (QClipboard). X11 has one item per clipboard content; the
// type identifiers travel as MIME types, and the markers under their own names. The change count is kept here:
// it rises, and changed() comes, on every change the desktop reports (XFixes tells; nothing polls) and on every
// write and clear of ours, each of which counts once however often the desktop reports it. The CLIPBOARD pasteboard
// holds a second one over the PRIMARY selection as its paste selection, where the X11 server has one.
class ClipboardPasteboard final : public Pasteboard
{
    Q_OBJECT
public:
    explicit ClipboardPasteboard(QClipboard* clipboard, QObject* parent = nullptr);
    ~ClipboardPasteboard() override;

    qint64 changeCount() const override { return m_changeCount; }
    QList<PasteboardItem> items() const override;
    std::optional<QString> string() const override;
    void clear() override;
    void write(const QList<PasteboardItem>& items) override;
    // A read of our content by the application that has the keyboard focus (the requestor's window belongs to the
    // same X11 client as the focused or active window), other than of the password hint alone; the call comes once
    // the answer has gone out. Clipboard managers and other readers do not count. Without an X11 connection to ask
    // (another platform plugin), any other client's read counts.
    void whenContentTaken(std::function<void(const QString& type)> taken) override;
    Pasteboard* pasteSelection() override { return m_selection.get(); }
    void prepareToWrite() override;
    bool isReadyToWrite() const override;

private:
    ClipboardPasteboard(QClipboard* clipboard, QClipboard::Mode mode, std::shared_ptr<SelectionRequests> requests,
                        QObject* parent);
    bool ownsContent() const;
    void clipboardChanged(QClipboard::Mode mode);
    void countChange();
    void contentRead(const QString& mimeType);

    QClipboard* m_clipboard;
    QClipboard::Mode m_mode;
    std::shared_ptr<SelectionRequests> m_requests;
    std::unique_ptr<ClipboardPasteboard> m_selection;
    qint64 m_changeCount = 0;
    bool m_writing = false;
    const QMimeData* m_ownData = nullptr;
    std::function<void(const QString& type)> m_taken;
    mutable bool m_readingOwn = false; // our own reads through items() and string() are no paste
};

} // namespace zv
