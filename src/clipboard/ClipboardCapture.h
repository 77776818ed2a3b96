#pragma once

#include "ClipboardItem.h"
#include "platform/Pasteboard.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// The stored content of one clipboard item: one map per pasteboard item.
using ClipboardPayload = QList<PasteboardItem>;

// What the clipboard history takes from one copy: the content reduced to the kept types, with what its item
// shows, the content hash and the byte count.
struct ClipboardCapture
{
    ClipboardItem::Kind kind = ClipboardItem::Kind::Text;
    QString text;
    qint64 fileCount = 0;
    ClipboardPayload items;
    QString hash;
    qint64 byteSize = 0;
    std::optional<QString> paths;

    static constexpr qint64 sizeLimit = 20 * 1024 * 1024;
    // A TIFF larger than this (and without a PNG beside it) is stored as PNG.
    static constexpr qint64 tiffConversionThreshold = 1024 * 1024;

    // Content carrying any of these, anywhere, is never recorded.
    static const QSet<QString>& skippedTypes();
    // The types a capture keeps, in the order an item's data is read.
    static const QStringList& capturedTypes();

    static std::optional<ClipboardCapture> read(const Pasteboard& pasteboard);
    // The two halves of `read`: what the pasteboard holds reduced to the captured types (none when a skip marker is
    // anywhere), cheap enough for the main thread; then the capture of it, pictures converted and the content
    // hashed, which may take a while for large content.
    static std::optional<ClipboardPayload> keptContent(const QList<PasteboardItem>& pasteboardItems);
    static std::optional<ClipboardCapture> fromKept(ClipboardPayload kept);
    static std::optional<ClipboardCapture> make(const ClipboardPayload& items);
    static std::optional<ClipboardPayload> fitToLimit(ClipboardPayload items);
    static qint64 byteCount(const ClipboardPayload& items);
    static bool containsType(const ClipboardPayload& items, const QString& type);
    static QString contentHash(const ClipboardPayload& items);

    friend bool operator==(const ClipboardCapture&, const ClipboardCapture&) = default;
};

// A SHA-256 digest as 32 two-digit lowercase hexadecimal texts.
QStringList hexByteStrings(const QByteArray& digest);

} // namespace zv
