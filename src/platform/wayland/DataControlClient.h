#pragma once

#include "platform/wayland/DataControlProtocol.h"
#include "platform/wayland/SelectionChannel.h"
#include "platform/wayland/SelectionContent.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

struct wl_display;

namespace zv {

// The data-control client itself, on a thread of its own: one Wayland connection with the seat's data device, the
// reading of each new selection's content through pipes as the source application writes it (never blocking:
// every pipe is watched), and the serving of this process's own content to whoever pastes it. Changes are reported
// in the desktop's order through `report`, from this thread.
class DataControlClient : public QObject
{
    Q_OBJECT
public:
    // A source application that does not finish writing one copy within this time loses the types not yet read.
    static constexpr int readTimeoutMs = 3000;

    using Report = std::function<void(const QList<PasteboardItem>& items, quint64 ownWrite, quint64 afterWrite)>;
    using Requested = std::function<void(quint64 write, const QString& mimeType)>;

    // Takes over a connection whose globals are bound: the manager of one of the two protocol names and a seat.
    DataControlClient(wl_display* display, wl_proxy* registry, wl_proxy* seat, wl_proxy* manager,
                      const data_control::Interfaces& interfaces, Report report, Requested requested,
                      std::function<void()> lost);
    ~DataControlClient() override;

    // On the client's thread: the data device, and the watch on the connection.
    void start();
    void setSelection(const QList<PasteboardItem>& items, quint64 write);

    // The listeners' entry points.
    void offerIntroduced(wl_proxy* offer);
    void typeOffered(wl_proxy* offer, const QString& mimeType);
    void selectionChanged(wl_proxy* offer);
    void primarySelectionChanged(wl_proxy* offer);
    void deviceFinished();
    void sendRequested(wl_proxy* source, const QString& mimeType, int fd);
    void sourceCancelled(wl_proxy* source);

private:
    // Objects whose own signal may be what ends them are deleted from the event loop.
    struct DeleteLater
    {
        void operator()(QObject* object) const { object->deleteLater(); }
    };
    template <typename T> using LaterPtr = std::unique_ptr<T, DeleteLater>;

    struct Pipe
    {
        Pipe() = default;
        Pipe(const Pipe&) = delete;
        ~Pipe();
        QString mimeType;
        int fd = -1;
        QByteArray bytes;
        LaterPtr<QSocketNotifier> notifier;
        bool oversized = false;
    };
    // One selection change, reported once it is read, after the changes before it.
    struct Change
    {
        quint64 ownWrite = 0;
        quint64 afterWrite = 0;
        std::vector<std::unique_ptr<Pipe>> pipes;
        selection_content::TypedBytes read;
        QStringList oversized;
        LaterPtr<QTimer> timeout;
        bool done() const { return pipes.empty(); }
    };
    struct Source
    {
        wl_proxy* proxy = nullptr;
        quint64 write = 0;
        selection_content::TypedBytes offers;
    };
    struct Writer
    {
        Writer() = default;
        Writer(const Writer&) = delete;
        ~Writer();
        int fd = -1;
        QByteArray bytes;
        qsizetype written = 0;
        LaterPtr<QSocketNotifier> notifier;
    };

    void dispatch();
    void flush();
    void fail();
    quint64 ownWriteOf(wl_proxy* offer) const;
    void readOffer(Change& change, wl_proxy* offer);
    void readPipe(Change* change, Pipe* pipe);
    bool readSome(Change& change, Pipe* pipe);
    void closePipe(Change& change, Pipe* pipe, bool complete);
    void abandonReading(Change* change);
    void reportDone();
    void destroyOffer(wl_proxy* offer);
    void writeSome(Writer* writer);
    void closeWriter(Writer* writer);

    template <typename T, typename... Args> static LaterPtr<T> makeLater(Args&&... args)
    {
        return LaterPtr<T>(new T(std::forward<Args>(args)...));
    }

    wl_display* m_display;
    wl_proxy* m_registry;
    wl_proxy* m_seat;
    wl_proxy* m_manager;
    const data_control::Interfaces& m_interfaces;
    Report m_report;
    Requested m_requested;
    std::function<void()> m_lost;
    wl_proxy* m_device = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QHash<wl_proxy*, QStringList> m_offerTypes; // offers introduced and not destroyed, with their types
    wl_proxy* m_selection = nullptr;
    std::deque<std::unique_ptr<Change>> m_changes;
    std::vector<Source> m_sources;
    std::vector<std::unique_ptr<Writer>> m_writers;
    quint64 m_takenWrite = 0; // the latest of our writes the desktop has made the selection
    QString m_ownTypePrefix; // the type that marks our own content, followed by the write's number
};

// The channel the main thread holds: the connection made there, then handed to a thread of its own.
class DataControlChannel final : public SelectionChannel
{
    Q_OBJECT
public:
    // None when $WAYLAND_DISPLAY cannot be reached or offers no data-control or no seat, with the reason.
    static std::unique_ptr<DataControlChannel> connect(QString* whyNot = nullptr);
    ~DataControlChannel() override;

    void setSelection(const QList<PasteboardItem>& items, quint64 write) override;

private:
    DataControlChannel() = default;

    QThread m_thread;
    DataControlClient* m_client = nullptr; // lives on m_thread
};

} // namespace zv
