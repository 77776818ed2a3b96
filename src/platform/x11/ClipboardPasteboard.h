#pragma once

#include "platform/Pasteboard.h"

#include <QObject>

class QClipboard;
class QMimeData;

namespace zv {

// The general pasteboard over the desktop clipboard (QClipboard). X11 has one item per clipboard content; the
// type identifiers travel as MIME types, and the markers under their own names. The change count is kept here:
// it rises on every change the desktop reports and on every write and clear of ours.
class ClipboardPasteboard final : public QObject, public Pasteboard
{
    Q_OBJECT
public:
    // KDE's hint, which Linux password managers set and clipboard managers honour.
    static inline const QString PasswordHintType = QStringLiteral("x-kde-passwordManagerHint");

    explicit ClipboardPasteboard(QClipboard* clipboard, QObject* parent = nullptr);

    qint64 changeCount() const override { return m_changeCount; }
    QList<PasteboardItem> items() const override;
    std::optional<QString> string() const override;
    void clear() override;
    void write(const QList<PasteboardItem>& items) override;
    // Another client's read of our content, other than of the password hint alone (clipboard managers read the
    // hint and leave the rest); the call comes once the answer has gone out.
    void whenContentTaken(std::function<void()> taken) override;

    static QString mimeTypeForType(const QString& type);
    static QString typeForMimeType(const QString& mimeType);
    // The clipboard content for one item, and the item read from clipboard content.
    static QMimeData* mimeDataForItem(const PasteboardItem& item);
    static PasteboardItem itemForMimeData(const QMimeData& data);

private:
    void clipboardChanged();
    void contentRead(const QString& mimeType);

    QClipboard* m_clipboard;
    qint64 m_changeCount = 0;
    bool m_writing = false;
    const QMimeData* m_ownData = nullptr;
    std::function<void()> m_taken;
    mutable bool m_readingOwn = false; // our own reads through items() and string() are no paste
};

} // namespace zv
