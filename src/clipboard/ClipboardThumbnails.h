#pragma once

#include "ClipboardItem.h"

#include <QByteArrayList>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

namespace zv {

class ClipboardHistory;

// The thumbnails of the history's pictures, each made once and kept: a picture's payload is read when its row
// first comes into sight, and decoded off the main thread at the size the row draws it, not at full size (a
// screenshot is several megabytes, and the panel may list dozens).
class ClipboardThumbnails : public QObject
{
    Q_OBJECT
public:
    // Decodes the first of the encoded pictures that reads, scaled to fit the box; a null image when none reads.
    using Decoder = std::function<QFuture<QImage>(const QByteArrayList& encoded, QSize box)>;

    explicit ClipboardThumbnails(ClipboardHistory& history, QObject* parent = nullptr);

    // Twice the row's thumbnail frame, for sharp thumbnails on a doubled screen.
    static QSize box();
    static QImage decodeScaled(const QByteArrayList& encoded, QSize box);
    static QFuture<QImage> decodeInBackground(const QByteArrayList& encoded, QSize box);
    void setDecoder(Decoder decoder) { m_decode = std::move(decoder); }

    // The finished thumbnail: a null image when the picture could not be read; none while it is not made.
    std::optional<QImage> thumbnail(const QString& id) const;
    // Starts making the item's thumbnail, unless it is made or being made.
    void request(const ClipboardItem& item);
    // Forgets the thumbnails of items that are gone.
    void keepOnly(const QSet<QString>& ids);

Q_SIGNALS:
    void ready(const QString& id);

private:
    void finish(const QString& id, const QImage& image);

    ClipboardHistory& m_history;
    Decoder m_decode = decodeInBackground;
    QHash<QString, QImage> m_made;
    QSet<QString> m_making;
};

} // namespace zv
