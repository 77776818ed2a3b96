#include "ClipboardThumbnails.h"

#include "ClipboardHistory.h"
#include "uikit/PanelRowDelegate.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

namespace zv {

ClipboardThumbnails::ClipboardThumbnails(ClipboardHistory& history, QObject* parent)
    : QObject(parent)
    , m_history(history)
{ }

QSize ClipboardThumbnails::box()
{
    return PanelRowDelegate::thumbnailSize * 2;
}

// The reader scales while it decodes where the format allows (JPEG decodes at a fraction of its size); a picture
// already smaller than the box keeps its size.
QImage ClipboardThumbnails::decodeScaled(const QByteArrayList& encoded, QSize box)
{
    for (const QByteArray& bytes : encoded) {
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        const QSize full = reader.size();
        if (full.isValid() && (full.width() > box.width() || full.height() > box.height()))
            reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        const QImage image = reader.read();
        if (!image.isNull())
            return image;
    }
    return {};
}

QFuture<QImage> ClipboardThumbnails::decodeInBackground(const QByteArrayList& encoded, QSize box)
{
    return QtConcurrent::run(&ClipboardThumbnails::decodeScaled, encoded, box);
}

std::optional<QImage> ClipboardThumbnails::thumbnail(const QString& id) const
{
    const auto it = m_made.constFind(id);
    if (it == m_made.constEnd())
        return std::nullopt;
    return *it;
}

void ClipboardThumbnails::request(const ClipboardItem& item)
{
    if (item.kind != ClipboardItem::Kind::Picture || m_made.contains(item.id) || m_making.contains(item.id))
        return;
    m_making.insert(item.id);
    const QFuture<QImage> decoding = m_decode(m_history.encodedPictures(item), box());
    if (decoding.isFinished()) {
        finish(item.id, decoding.result());
        return;
    }
    // The watcher belongs to this object: a result that comes after it is gone is dropped.
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, id = item.id] {
        watcher->disconnect(this);
        finish(id, watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(decoding);
}

void ClipboardThumbnails::finish(const QString& id, const QImage& image)
{
    m_making.remove(id);
    m_made.insert(id, image);
    Q_EMIT ready(id);
}

void ClipboardThumbnails::keepOnly(const QSet<QString>& ids)
{
    for (auto it = m_made.begin(); it != m_made.end();)
        it = ids.contains(it.key()) ? std::next(it) : m_made.erase(it);
}

} // namespace zv
