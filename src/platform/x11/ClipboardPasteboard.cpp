#include "platform/x11/ClipboardPasteboard.h"

#include "platform/x11/ClipboardFileList.h"

#include <QClipboard>
#include <QMimeData>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>

namespace zv {

namespace {

const QString PlainMime = QStringLiteral("text/plain");
const QString Utf8PlainMime = QStringLiteral("text/plain;charset=utf-8");
const QByteArray SecretHint = "secret";

const std::pair<QString, QString>& typeMimePairs(int i)
{
    static const std::pair<QString, QString> pairs[] = {
        { pasteboard_type::PlainText, Utf8PlainMime },
        { pasteboard_type::Html, QStringLiteral("text/html") },
        { pasteboard_type::Rtf, QStringLiteral("text/rtf") },
        { pasteboard_type::Png, QStringLiteral("image/png") },
        { pasteboard_type::Tiff, QStringLiteral("image/tiff") },
        { pasteboard_type::FileUrl, QStringLiteral("text/uri-list") },
        { pasteboard_type::Jpeg, QStringLiteral("image/jpeg") },
    };
    return pairs[i];
}
constexpr int PairCount = 7;

// Clipboard content that tells who reads it: the clipboard serves other clients' requests from it.
class WatchedMimeData final : public QMimeData
{
public:
    std::function<void(const QString& mimeType)> onRead;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        if (onRead)
            onRead(mimeType);
        return QMimeData::retrieveData(mimeType, type);
    }
};

// Sets a flag for the lifetime of the guard.
struct Flag
{
    explicit Flag(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~Flag() { m_flag = false; }
    bool& m_flag;
};

} // namespace

ClipboardPasteboard::ClipboardPasteboard(QClipboard* clipboard, QObject* parent)
    : QObject(parent)
    , m_clipboard(clipboard)
{
    connect(clipboard, &QClipboard::dataChanged, this, &ClipboardPasteboard::clipboardChanged);
}

QString ClipboardPasteboard::mimeTypeForType(const QString& type)
{
    for (int i = 0; i < PairCount; ++i) {
        if (typeMimePairs(i).first == type)
            return typeMimePairs(i).second;
    }
    return type;
}

QString ClipboardPasteboard::typeForMimeType(const QString& mimeType)
{
    if (mimeType == PlainMime)
        return pasteboard_type::PlainText;
    for (int i = 0; i < PairCount; ++i) {
        if (typeMimePairs(i).second == mimeType)
            return typeMimePairs(i).first;
    }
    return mimeType;
}

QMimeData* ClipboardPasteboard::mimeDataForItem(const PasteboardItem& item)
{
    auto* data = new WatchedMimeData;
    for (auto it = item.cbegin(); it != item.cend(); ++it) {
        if (it.key() == pasteboard_type::PlainText)
            data->setData(PlainMime, it.value()); // what X11 clients ask for as UTF8_STRING
        data->setData(mimeTypeForType(it.key()), it.value());
    }
    // Content that must not be kept (our own pastes, secrets) carries the hint clipboard managers know.
    if (item.contains(pasteboard_type::Transient) || item.contains(pasteboard_type::Concealed))
        data->setData(PasswordHintType, SecretHint);
    return data;
}

PasteboardItem ClipboardPasteboard::itemForMimeData(const QMimeData& data)
{
    PasteboardItem item;
    for (const QString& format : data.formats()) {
        if (format.startsWith(QLatin1String("application/x-qt-")))
            continue;
        const QString type = typeForMimeType(format);
        if (type == pasteboard_type::PlainText) {
            if (!item.contains(type) && data.hasText())
                item.insert(type, data.text().toUtf8());
            continue;
        }
        const QByteArray bytes = data.data(format);
        if (!bytes.isNull())
            item.insert(type, bytes);
    }
    if (item.value(PasswordHintType) == SecretHint && !item.contains(pasteboard_type::Concealed))
        item.insert(pasteboard_type::Concealed, QByteArray());
    return item;
}

QList<PasteboardItem> ClipboardPasteboard::items() const
{
    const Flag own(m_readingOwn);
    const QMimeData* data = m_clipboard->mimeData(QClipboard::Clipboard);
    if (!data)
        return {};
    PasteboardItem item = itemForMimeData(*data);
    if (item.isEmpty())
        return {};
    return clipboard_file_list::split(item);
}

std::optional<QString> ClipboardPasteboard::string() const
{
    const Flag own(m_readingOwn);
    const QMimeData* data = m_clipboard->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

void ClipboardPasteboard::clear()
{
    {
        const QScopedValueRollback writing(m_writing, true);
        m_ownData = nullptr;
        m_clipboard->clear(QClipboard::Clipboard);
    }
    ++m_changeCount;
}

void ClipboardPasteboard::write(const QList<PasteboardItem>& items)
{
    const QScopedValueRollback writing(m_writing, true);
    if (items.isEmpty()) {
        m_ownData = nullptr;
        m_clipboard->clear(QClipboard::Clipboard);
    } else {
        // The X11 clipboard holds one item: the first one, with the files of all items in its file list.
        QMimeData* data = mimeDataForItem(clipboard_file_list::join(items));
        // The clipboard may outlive us and serve the content while the application quits.
        static_cast<WatchedMimeData*>(data)->onRead = [self = QPointer(this)](const QString& mimeType) {
            if (self)
                self->contentRead(mimeType);
        };
        m_ownData = data;
        m_clipboard->setMimeData(data, QClipboard::Clipboard);
    }
    ++m_changeCount;
}

void ClipboardPasteboard::whenContentTaken(std::function<void()> taken)
{
    m_taken = std::move(taken);
}

void ClipboardPasteboard::contentRead(const QString& mimeType)
{
    if (m_readingOwn || !m_taken || mimeType == PasswordHintType)
        return;
    // The answer (property and notice) goes out after this read returns; the caller's keys must come after it.
    QTimer::singleShot(0, this, [taken = std::exchange(m_taken, nullptr)] { taken(); });
}

void ClipboardPasteboard::clipboardChanged()
{
    // Our own write, reported now or once the server confirms the ownership, counts once (in write()).
    if (m_writing)
        return;
    if (m_ownData && m_clipboard->ownsClipboard() && m_clipboard->mimeData(QClipboard::Clipboard) == m_ownData)
        return;
    m_ownData = nullptr;
    ++m_changeCount;
}

} // namespace zv
