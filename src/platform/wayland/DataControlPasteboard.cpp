#include "platform/wayland/DataControlPasteboard.h"

#include "platform/mime/PasteboardMime.h"
#include "platform/wayland/DataControlClient.h"

#include <utility>

namespace zv {

DataControlPasteboard::DataControlPasteboard(std::unique_ptr<SelectionChannel> channel, QObject* parent)
    : Pasteboard(parent)
    , m_channel(std::move(channel))
{
    QObject::connect(m_channel.get(), &SelectionChannel::selectionChanged, this,
                     &DataControlPasteboard::selectionChanged);
    QObject::connect(m_channel.get(), &SelectionChannel::contentRequested, this,
                     &DataControlPasteboard::contentRequested);
    QObject::connect(m_channel.get(), &SelectionChannel::lost, this, [] {
        qWarning("Lumeno Zivadari: the compositor ended the clipboard's data control; copies are no longer seen");
    });
}

DataControlPasteboard::~DataControlPasteboard() = default;

std::unique_ptr<DataControlPasteboard> DataControlPasteboard::connect(QString* whyNot)
{
    std::unique_ptr<SelectionChannel> channel = DataControlChannel::connect(whyNot);
    if (!channel)
        return nullptr;
    return std::make_unique<DataControlPasteboard>(std::move(channel));
}

std::optional<QString> DataControlPasteboard::string() const
{
    for (const PasteboardItem& item : m_items) {
        if (item.contains(pasteboard_type::PlainText))
            return QString::fromUtf8(item.value(pasteboard_type::PlainText));
    }
    return std::nullopt;
}

void DataControlPasteboard::clear()
{
    write({});
}

void DataControlPasteboard::write(const QList<PasteboardItem>& items)
{
    m_items = items;
    m_channel->setSelection(items, ++m_lastWrite);
    countChange();
}

void DataControlPasteboard::selectionChanged(const QList<PasteboardItem>& items, quint64 ownWrite, quint64 afterWrite)
{
    // What the clipboard held when the program started is no copy made while it runs.
    if (!std::exchange(m_sawStart, true)) {
        if (!ownWrite && afterWrite >= m_lastWrite)
            m_items = items;
        return;
    }
    // Our own write counted when it was made.
    if (ownWrite)
        return;
    // A copy the desktop had before it took our latest write: that write replaced it already.
    if (afterWrite < m_lastWrite)
        return;
    m_items = items;
    countChange();
}

void DataControlPasteboard::whenContentTaken(std::function<void(const QString& type)> taken)
{
    m_taken = std::move(taken);
}

void DataControlPasteboard::contentRequested(quint64 write, const QString& mimeType)
{
    if (!m_taken || write != m_lastWrite || mimeType == pasteboard_mime::PasswordHintType)
        return;
    std::exchange(m_taken, nullptr)(pasteboard_mime::typeForMimeType(mimeType));
}

void DataControlPasteboard::countChange()
{
    ++m_changeCount;
    Q_EMIT changed();
}

} // namespace zv
