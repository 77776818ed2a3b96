#include "platform/wayland/DataControlClient.h"

#include <QCoreApplication>

#include <wayland-client-protocol.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace zv {

namespace {

using namespace data_control;

DataControlClient* clientOf(void* data)
{
    return static_cast<DataControlClient*>(data);
}

const DeviceListener deviceListener = {
    [](void* data, wl_proxy*, wl_proxy* offer) { clientOf(data)->offerIntroduced(offer); },
    [](void* data, wl_proxy*, wl_proxy* offer) { clientOf(data)->selectionChanged(offer); },
    [](void* data, wl_proxy*) { clientOf(data)->deviceFinished(); },
    [](void* data, wl_proxy*, wl_proxy* offer) { clientOf(data)->primarySelectionChanged(offer); },
};

const OfferListener offerListener = {
    [](void* data, wl_proxy* offer, const char* mimeType) {
        clientOf(data)->typeOffered(offer, QString::fromUtf8(mimeType));
    },
};

const SourceListener sourceListener = {
    [](void* data, wl_proxy* source, const char* mimeType, int32_t fd) {
        clientOf(data)->sendRequested(source, QString::fromUtf8(mimeType), fd);
    },
    [](void* data, wl_proxy* source) { clientOf(data)->sourceCancelled(source); },
};

void destroyProxy(wl_proxy* proxy, uint32_t opcode)
{
    wl_proxy_marshal_flags(proxy, opcode, nullptr, wl_proxy_get_version(proxy), WL_MARSHAL_FLAG_DESTROY);
}

void setNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// What connect() finds among the compositor's globals.
struct Globals
{
    wl_proxy* seat = nullptr;
    uint32_t extName = 0;
    uint32_t wlrName = 0;
    uint32_t wlrVersion = 0;
};

const wl_registry_listener registryListener = {
    [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        auto* globals = static_cast<Globals*>(data);
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
            globals->seat = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (std::strcmp(interface, ext().manager->name) == 0)
            globals->extName = name;
        else if (std::strcmp(interface, wlr().manager->name) == 0) {
            globals->wlrName = name;
            globals->wlrVersion = version;
        }
    },
    [](void*, wl_registry*, uint32_t) {},
};

} // namespace

DataControlClient::DataControlClient(wl_display* display, wl_proxy* registry, wl_proxy* seat, wl_proxy* manager,
                                     const data_control::Interfaces& interfaces, Report report, Requested requested,
                                     std::function<void()> lost)
    : m_display(display)
    , m_registry(registry)
    , m_seat(seat)
    , m_manager(manager)
    , m_interfaces(interfaces)
    , m_report(std::move(report))
    , m_requested(std::move(requested))
    , m_lost(std::move(lost))
    , m_ownTypePrefix(
          QStringLiteral("application/x-lumeno-zivadari-own;pid=%1;write=").arg(QCoreApplication::applicationPid()))
{ }

DataControlClient::Pipe::~Pipe()
{
    if (fd >= 0)
        ::close(fd);
}

DataControlClient::Writer::~Writer()
{
    if (fd >= 0)
        ::close(fd);
}

DataControlClient::~DataControlClient()
{
    m_changes.clear();
    m_writers.clear();
    for (const Source& source : m_sources)
        destroyProxy(source.proxy, source_request::destroy);
    for (auto it = m_offerTypes.cbegin(); it != m_offerTypes.cend(); ++it)
        destroyProxy(it.key(), offer_request::destroy);
    if (m_device)
        destroyProxy(m_device, device_request::destroy);
    destroyProxy(m_manager, manager_request::destroy);
    wl_proxy_destroy(m_seat);
    wl_proxy_destroy(m_registry);
    m_notifier.reset();
    wl_display_disconnect(m_display);
}

void DataControlClient::start()
{
    // A paste target that closes its end early must not end the process: the write fails with EPIPE instead.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    m_device = wl_proxy_marshal_flags(m_manager, manager_request::getDataDevice, m_interfaces.device,
                                      wl_proxy_get_version(m_manager), 0, nullptr, m_seat);
    wl_proxy_add_listener(m_device, reinterpret_cast<void (**)(void)>(const_cast<DeviceListener*>(&deviceListener)),
                          this);
    m_notifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(m_display), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this, &DataControlClient::dispatch);
    flush();
    // Events that arrived with the set-up's round trip wait in the queue already.
    wl_display_dispatch_pending(m_display);
    flush();
}

void DataControlClient::dispatch()
{
    while (wl_display_prepare_read(m_display) != 0)
        wl_display_dispatch_pending(m_display);
    if (wl_display_read_events(m_display) < 0) {
        fail();
        return;
    }
    if (wl_display_dispatch_pending(m_display) < 0) {
        fail();
        return;
    }
    flush();
}

void DataControlClient::flush()
{
    if (wl_display_flush(m_display) < 0 && errno != EAGAIN)
        fail();
}

void DataControlClient::fail()
{
    if (m_notifier)
        m_notifier->setEnabled(false);
    if (m_lost)
        std::exchange(m_lost, nullptr)();
}

void DataControlClient::offerIntroduced(wl_proxy* offer)
{
    m_offerTypes.insert(offer, {});
    wl_proxy_add_listener(offer, reinterpret_cast<void (**)(void)>(const_cast<OfferListener*>(&offerListener)), this);
}

void DataControlClient::typeOffered(wl_proxy* offer, const QString& mimeType)
{
    auto it = m_offerTypes.find(offer);
    if (it != m_offerTypes.end())
        it->append(mimeType);
}

quint64 DataControlClient::ownWriteOf(wl_proxy* offer) const
{
    for (const QString& type : m_offerTypes.value(offer)) {
        if (type.startsWith(m_ownTypePrefix))
            return type.mid(m_ownTypePrefix.size()).toULongLong();
    }
    return 0;
}

void DataControlClient::selectionChanged(wl_proxy* offer)
{
    if (m_selection)
        destroyOffer(m_selection);
    m_selection = offer;
    auto change = std::make_unique<Change>();
    change->ownWrite = offer ? ownWriteOf(offer) : 0;
    if (change->ownWrite)
        m_takenWrite = std::max(m_takenWrite, change->ownWrite);
    change->afterWrite = m_takenWrite;
    if (offer && !change->ownWrite)
        readOffer(*change, offer);
    m_changes.push_back(std::move(change));
    reportDone();
}

void DataControlClient::primarySelectionChanged(wl_proxy* offer)
{
    // Only the clipboard is followed.
    if (offer)
        destroyOffer(offer);
}

void DataControlClient::destroyOffer(wl_proxy* offer)
{
    m_offerTypes.remove(offer);
    destroyProxy(offer, offer_request::destroy);
}

void DataControlClient::deviceFinished()
{
    fail();
}

// Every wanted type is asked for at once, each through a pipe of its own that is read as the source writes it.
void DataControlClient::readOffer(Change& change, wl_proxy* offer)
{
    for (const QString& type : selection_content::typesToRead(m_offerTypes.value(offer))) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            continue;
        const QByteArray name = type.toUtf8();
        wl_proxy_marshal_flags(offer, offer_request::receive, nullptr, wl_proxy_get_version(offer), 0, name.constData(),
                               fds[1]);
        ::close(fds[1]); // sent as a copy
        setNonBlocking(fds[0]);
        auto pipe = std::make_unique<Pipe>();
        pipe->mimeType = type;
        pipe->fd = fds[0];
        pipe->notifier = makeLater<QSocketNotifier>(fds[0], QSocketNotifier::Read);
        Change* changePtr = &change;
        Pipe* pipePtr = pipe.get();
        QObject::connect(pipe->notifier.get(), &QSocketNotifier::activated, this,
                         [this, changePtr, pipePtr] { readPipe(changePtr, pipePtr); });
        change.pipes.push_back(std::move(pipe));
    }
    if (change.pipes.empty())
        return;
    flush();
    Change* changePtr = &change;
    change.timeout = makeLater<QTimer>();
    change.timeout->setSingleShot(true);
    QObject::connect(change.timeout.get(), &QTimer::timeout, this, [this, changePtr] { abandonReading(changePtr); });
    change.timeout->start(readTimeoutMs);
}

void DataControlClient::readPipe(Change* change, Pipe* pipe)
{
    if (readSome(*change, pipe))
        reportDone();
}

// True once the pipe is closed.
bool DataControlClient::readSome(Change& change, Pipe* pipe)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(pipe->fd, buffer, sizeof buffer);
        if (n > 0) {
            if (pipe->bytes.size() + n > selection_content::largestType) {
                pipe->oversized = true;
                closePipe(change, pipe, true);
                return true;
            }
            pipe->bytes.append(buffer, n);
            continue;
        }
        if (n == 0) {
            closePipe(change, pipe, true);
            return true;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return false;
        closePipe(change, pipe, false);
        return true;
    }
}

void DataControlClient::closePipe(Change& change, Pipe* pipe, bool complete)
{
    pipe->notifier->setEnabled(false);
    if (pipe->oversized)
        change.oversized.append(pipe->mimeType);
    else if (complete)
        change.read.append({pipe->mimeType, std::move(pipe->bytes)});
    std::erase_if(change.pipes, [pipe](const std::unique_ptr<Pipe>& p) { return p.get() == pipe; });
}

// A source that keeps a pipe open without finishing: what it finished counts, the rest is left out.
void DataControlClient::abandonReading(Change* change)
{
    while (!change->pipes.empty())
        closePipe(*change, change->pipes.front().get(), false);
    reportDone();
}

// In the desktop's order: a change still being read holds back the ones after it.
void DataControlClient::reportDone()
{
    while (!m_changes.empty() && m_changes.front()->done()) {
        std::unique_ptr<Change> change = std::move(m_changes.front());
        m_changes.pop_front();
        if (change->timeout)
            change->timeout->stop();
        QList<PasteboardItem> items;
        if (!change->ownWrite)
            items = selection_content::itemsFromRead(change->read, change->oversized);
        m_report(items, change->ownWrite, change->afterWrite);
    }
}

// Our own content: a source offering each type, with the type that marks it as this write of ours. An empty list
// still sets a source, offering nothing, so that clearing is answered like any other write.
void DataControlClient::setSelection(const QList<PasteboardItem>& items, quint64 write)
{
    Source source;
    source.write = write;
    source.offers = selection_content::offersForItems(items);
    source.proxy = wl_proxy_marshal_flags(m_manager, manager_request::createDataSource, m_interfaces.source,
                                          wl_proxy_get_version(m_manager), 0, nullptr);
    wl_proxy_add_listener(source.proxy, reinterpret_cast<void (**)(void)>(const_cast<SourceListener*>(&sourceListener)),
                          this);
    QList<QByteArray> names;
    for (const auto& offer : std::as_const(source.offers))
        names.append(offer.first.toUtf8());
    names.append((m_ownTypePrefix + QString::number(write)).toUtf8());
    for (const QByteArray& name : std::as_const(names))
        wl_proxy_marshal_flags(source.proxy, source_request::offer, nullptr, wl_proxy_get_version(source.proxy), 0,
                               name.constData());
    wl_proxy_marshal_flags(m_device, device_request::setSelection, nullptr, wl_proxy_get_version(m_device), 0,
                           source.proxy);
    m_sources.push_back(std::move(source));
    flush();
}

void DataControlClient::sendRequested(wl_proxy* source, const QString& mimeType, int fd)
{
    const auto it =
        std::find_if(m_sources.begin(), m_sources.end(), [source](const Source& s) { return s.proxy == source; });
    auto writer = std::make_unique<Writer>();
    writer->fd = fd;
    if (it != m_sources.end()) {
        m_requested(it->write, mimeType);
        for (const auto& [type, bytes] : it->offers) {
            if (type == mimeType) {
                writer->bytes = bytes;
                break;
            }
        }
    }
    setNonBlocking(fd);
    writer->notifier = makeLater<QSocketNotifier>(fd, QSocketNotifier::Write);
    Writer* writerPtr = writer.get();
    QObject::connect(writer->notifier.get(), &QSocketNotifier::activated, this,
                     [this, writerPtr] { writeSome(writerPtr); });
    m_writers.push_back(std::move(writer));
    writeSome(writerPtr);
}

void DataControlClient::writeSome(Writer* writer)
{
    while (writer->written < writer->bytes.size()) {
        const ssize_t n = ::write(writer->fd, writer->bytes.constData() + writer->written,
                                  size_t(writer->bytes.size() - writer->written));
        if (n > 0) {
            writer->written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return; // the notifier calls again once the reader has taken some
        break; // the reader went away
    }
    closeWriter(writer);
}

void DataControlClient::closeWriter(Writer* writer)
{
    writer->notifier->setEnabled(false);
    std::erase_if(m_writers, [writer](const std::unique_ptr<Writer>& w) { return w.get() == writer; });
}

void DataControlClient::sourceCancelled(wl_proxy* source)
{
    const auto it =
        std::find_if(m_sources.begin(), m_sources.end(), [source](const Source& s) { return s.proxy == source; });
    if (it != m_sources.end())
        m_sources.erase(it);
    destroyProxy(source, source_request::destroy);
}

std::unique_ptr<DataControlChannel> DataControlChannel::connect(QString* whyNot)
{
    const auto fail = [whyNot](const QString& reason) {
        if (whyNot)
            *whyNot = reason;
        return nullptr;
    };
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return fail(QStringLiteral("no Wayland display could be reached"));
    Globals globals;
    auto* registry = reinterpret_cast<wl_proxy*>(wl_display_get_registry(display));
    wl_registry_add_listener(reinterpret_cast<wl_registry*>(registry), &registryListener, &globals);
    const bool answered = wl_display_roundtrip(display) >= 0;
    const bool offered = globals.extName || globals.wlrName;
    if (!answered || !offered || !globals.seat) {
        if (globals.seat)
            wl_proxy_destroy(globals.seat);
        wl_proxy_destroy(registry);
        wl_display_disconnect(display);
        return fail(!answered      ? QStringLiteral("the Wayland display did not answer")
                        : !offered ? QStringLiteral("the compositor offers no data control")
                                   : QStringLiteral("the compositor has no seat"));
    }
    const bool standard = globals.extName != 0;
    const data_control::Interfaces& interfaces = standard ? data_control::ext() : data_control::wlr();
    auto* manager = static_cast<wl_proxy*>(
        wl_registry_bind(reinterpret_cast<wl_registry*>(registry), standard ? globals.extName : globals.wlrName,
                         interfaces.manager, standard ? 1 : std::min(globals.wlrVersion, 2u)));

    std::unique_ptr<DataControlChannel> channel(new DataControlChannel);
    const QPointer<DataControlChannel> target(channel.get());
    auto report = [target](const QList<PasteboardItem>& items, quint64 ownWrite, quint64 afterWrite) {
        QMetaObject::invokeMethod(
            target.get(),
            [target, items, ownWrite, afterWrite] {
                if (target)
                    Q_EMIT target->selectionChanged(items, ownWrite, afterWrite);
            },
            Qt::QueuedConnection);
    };
    auto requested = [target](quint64 write, const QString& mimeType) {
        QMetaObject::invokeMethod(
            target.get(),
            [target, write, mimeType] {
                if (target)
                    Q_EMIT target->contentRequested(write, mimeType);
            },
            Qt::QueuedConnection);
    };
    auto lost = [target] {
        QMetaObject::invokeMethod(
            target.get(),
            [target] {
                if (target)
                    Q_EMIT target->lost();
            },
            Qt::QueuedConnection);
    };
    channel->m_client = new DataControlClient(display, registry, globals.seat, manager, interfaces, std::move(report),
                                              std::move(requested), std::move(lost));
    channel->m_client->moveToThread(&channel->m_thread);
    channel->m_thread.setObjectName(QStringLiteral("data control"));
    channel->m_thread.start();
    QMetaObject::invokeMethod(channel->m_client, &DataControlClient::start, Qt::QueuedConnection);
    return channel;
}

DataControlChannel::~DataControlChannel()
{
    QMetaObject::invokeMethod(
        m_client, [client = m_client] { delete client; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void DataControlChannel::setSelection(const QList<PasteboardItem>& items, quint64 write)
{
    QMetaObject::invokeMethod(
        m_client, [client = m_client, items, write] { client->setSelection(items, write); }, Qt::QueuedConnection);
}

} // namespace zv
