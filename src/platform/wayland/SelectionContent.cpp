#include "platform/wayland/SelectionContent.h"

#include "platform/mime/ClipboardFileList.h"
#include "platform/mime/PasteboardMime.h"

#include <QMimeData>
#include <QRegularExpression>

namespace zv::selection_content {

namespace {

const QString Utf8Plain = QStringLiteral("text/plain;charset=utf-8");
const QString Plain = QStringLiteral("text/plain");
const QString X11Utf8 = QStringLiteral("UTF8_STRING");
const QStringList plainTextNames = {Utf8Plain, Plain, X11Utf8};

bool isPlainText(const QString& mimeType)
{
    return plainTextNames.contains(mimeType);
}

// X11's selection targets (TARGETS, TIMESTAMP, STRING, COMPOUND_TEXT ...): atoms in capitals.
bool isX11Target(const QString& name)
{
    static const QRegularExpression atom(QStringLiteral("^[A-Z0-9_]+$"));
    return atom.match(name).hasMatch();
}

bool isPicture(const QString& type)
{
    return type == pasteboard_type::Png || type == pasteboard_type::Tiff || type == pasteboard_type::Jpeg;
}

} // namespace

QStringList typesToRead(const QStringList& offered)
{
    QStringList wanted;
    for (const QString& plain : plainTextNames) {
        if (offered.contains(plain)) {
            wanted.append(plain);
            break;
        }
    }
    for (const QString& type : offered) {
        if (isPlainText(type) || isX11Target(type))
            continue;
        const bool mapped = pasteboard_mime::typeForMimeType(type) != type;
        const bool marker = !type.contains(QLatin1Char('/'));
        if (mapped || marker || type == pasteboard_mime::PasswordHintType)
            wanted.append(type);
    }
    return wanted;
}

QList<PasteboardItem> itemsFromRead(const TypedBytes& read, const QStringList& oversized)
{
    for (const QString& type : oversized) {
        if (!isPicture(pasteboard_mime::typeForMimeType(type)))
            return {};
    }
    QMimeData data;
    for (const auto& [mimeType, bytes] : read) {
        if (oversized.contains(mimeType))
            continue;
        // One plain text, under the name the clipboard reads it by; a marker offers no bytes, yet it is there.
        data.setData(isPlainText(mimeType) ? Plain : mimeType, bytes.isNull() ? QByteArray("", 0) : bytes);
    }
    const PasteboardItem item = pasteboard_mime::itemForMimeData(data);
    if (item.isEmpty())
        return {};
    return clipboard_file_list::split(item);
}

TypedBytes offersForItems(const QList<PasteboardItem>& items)
{
    TypedBytes offers;
    if (items.isEmpty())
        return offers;
    QMimeData data;
    pasteboard_mime::fillMimeData(data, clipboard_file_list::join(items));
    for (const QString& format : data.formats())
        offers.append({format, data.data(format)});
    if (data.hasFormat(Plain))
        offers.append({X11Utf8, data.data(Plain)});
    return offers;
}

} // namespace zv::selection_content
