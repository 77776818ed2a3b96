#include "platform/mime/PasteboardMime.h"

#include <QMimeData>

namespace zv::pasteboard_mime {

namespace {

const QString PlainMime = QStringLiteral("text/plain");
const QString Utf8PlainMime = QStringLiteral("text/plain;charset=utf-8");
const QByteArray SecretHint = "secret";

const std::pair<QString, QString>& typeMimePairs(int i)
{
    static const std::pair<QString, QString> pairs[] = {
        {pasteboard_type::PlainText, Utf8PlainMime},
        {pasteboard_type::Html, QStringLiteral("text/html")},
        {pasteboard_type::Rtf, QStringLiteral("text/rtf")},
        {pasteboard_type::Png, QStringLiteral("image/png")},
        {pasteboard_type::Tiff, QStringLiteral("image/tiff")},
        {pasteboard_type::FileUrl, QStringLiteral("text/uri-list")},
        {pasteboard_type::Jpeg, QStringLiteral("image/jpeg")},
    };
    return pairs[i];
}
constexpr int PairCount = 7;

} // namespace

QString mimeTypeForType(const QString& type)
{
    for (int i = 0; i < PairCount; ++i) {
        if (typeMimePairs(i).first == type)
            return typeMimePairs(i).second;
    }
    return type;
}

QString typeForMimeType(const QString& mimeType)
{
    if (mimeType == PlainMime)
        return pasteboard_type::PlainText;
    for (int i = 0; i < PairCount; ++i) {
        if (typeMimePairs(i).second == mimeType)
            return typeMimePairs(i).first;
    }
    return mimeType;
}

void fillMimeData(QMimeData& data, const PasteboardItem& item)
{
    for (auto it = item.cbegin(); it != item.cend(); ++it) {
        if (it.key() == pasteboard_type::PlainText)
            data.setData(PlainMime, it.value()); // what X11 clients ask for as UTF8_STRING
        data.setData(mimeTypeForType(it.key()), it.value());
    }
    // Content that must not be kept (our own pastes, secrets) carries the hint clipboard managers know.
    if (item.contains(pasteboard_type::Transient) || item.contains(pasteboard_type::Concealed))
        data.setData(PasswordHintType, SecretHint);
}

PasteboardItem itemForMimeData(const QMimeData& data)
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

} // namespace zv::pasteboard_mime
