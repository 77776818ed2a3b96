#pragma once

#include "platform/Pasteboard.h"
#include "platform/wayland/SelectionChannel.h"

#include <memory>

namespace zv {

// The general pasteboard of a Wayland session through the compositor's data-control protocol, which follows and
// sets the clipboard without a window or the keyboard focus: every copy in any application is seen, and this
// process's own content is offered while the user types elsewhere. The content of each copy is read off the main
// thread as it arrives (SelectionChannel), so reading it here never waits on another application; the change count
// rises once per copy and once per write or clear of ours, never for the desktop's echo of our own write.
class DataControlPasteboard final : public Pasteboard
{
    Q_OBJECT
public:
    explicit DataControlPasteboard(std::unique_ptr<SelectionChannel> channel, QObject* parent = nullptr);
    ~DataControlPasteboard() override;

    // The compositor of $WAYLAND_DISPLAY through data-control, with its own connection and thread; none when there
    // is no Wayland display or the compositor offers no data-control (GNOME), with the reason in `whyNot`.
    static std::unique_ptr<DataControlPasteboard> connect(QString* whyNot = nullptr);

    qint64 changeCount() const override { return m_changeCount; }
    QList<PasteboardItem> items() const override { return m_items; }
    std::optional<QString> string() const override;
    void clear() override;
    void write(const QList<PasteboardItem>& items) override;
    // The first request for the content of our latest write, other than for the password hint alone. Data control
    // does not say who asks: a clipboard manager that reads every copy counts too.
    void whenContentTaken(std::function<void(const QString& type)> taken) override;

private:
    void selectionChanged(const QList<PasteboardItem>& items, quint64 ownWrite, quint64 afterWrite);
    void countChange();
    void contentRequested(quint64 write, const QString& mimeType);

    std::unique_ptr<SelectionChannel> m_channel;
    QList<PasteboardItem> m_items;
    qint64 m_changeCount = 0;
    quint64 m_lastWrite = 0;
    bool m_sawStart = false; // the channel's first report is the selection found at the start
    std::function<void(const QString& type)> m_taken;
};

} // namespace zv
