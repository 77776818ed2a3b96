#include "platform/atspi/AtspiQueries.h"

#include "platform/atspi/AtspiProtocol.h"
#include "platform/atspi/TextOffsets.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>

#include <future>
#include <map>

// Debug messages (how the focused element was found, in how long) only on request.
Q_LOGGING_CATEGORY(lcAtspi, "zv.platform.atspi", QtInfoMsg)

namespace zv {

using namespace atspi;

namespace atspi {

// An object of another application, as the accessibility bus names it.
struct ObjectRef
{
    QString service;
    QString path;

    bool isNull() const { return service.isEmpty() || path.isEmpty() || path == NullPath; }
    bool operator==(const ObjectRef&) const = default;
};

struct AtspiElement final : AccessibleElement
{
    AtspiElement(ObjectRef o, bool t)
        : object(std::move(o))
        , hasText(t)
    { }

    const ObjectRef object;
    const bool hasText;
    std::optional<QString> content; // the whole text, read once per element on the worker, for offset conversions
};

AtspiElement* asElement(const AccessibleElementRef& element)
{
    auto* e = dynamic_cast<AtspiElement*>(element.get());
    return e && e->hasText ? e : nullptr;
}

ObjectRef objectIn(const QDBusArgument& argument)
{
    ObjectRef object;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> object.service >> path;
    argument.endStructure();
    object.path = path.path();
    return object;
}

std::vector<ObjectRef> objectsIn(const QVariant& value)
{
    std::vector<ObjectRef> objects;
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return objects;
    const auto argument = value.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::ArrayType)
        return objects;
    argument.beginArray();
    while (!argument.atEnd())
        objects.push_back(objectIn(argument));
    argument.endArray();
    return objects;
}

std::optional<QRectF> rectOf(int x, int y, int width, int height)
{
    return QRectF(x, y, width, height);
}

} // namespace atspi

// Listens on the worker's thread: focus events come here as the signals of other applications.
class FocusListener final : public QObject
{
    Q_OBJECT

public:
    explicit FocusListener(std::function<void(const QDBusMessage&)> changed)
        : m_changed(std::move(changed))
    { }

public Q_SLOTS:
    void stateChanged(const QDBusMessage& message) { m_changed(message); }

private:
    std::function<void(const QDBusMessage&)> m_changed;
};

class AtspiQueries::Worker final : public QThread
{
public:
    Worker(std::atomic<bool>& passwordFocused, std::atomic<bool>& passwordCheckPending)
        : m_passwordFocused(passwordFocused)
        , m_passwordCheckPending(passwordCheckPending)
        , m_connectionName(QStringLiteral("zv-atspi-%1").arg(quintptr(this)))
    { }

    // Starts the thread and waits until it is connected to the accessibility bus, or found none.
    bool begin()
    {
        auto connected = m_connected.get_future();
        start();
        const bool ok = connected.get();
        if (!ok)
            wait();
        return ok;
    }

    void end()
    {
        post([this] { quit(); });
        wait();
    }

    bool isCurrent() const { return QThread::currentThread() == this; }

    // Runs `job` on the worker, after what was handed to it before. Only between begin() and end().
    void post(std::function<void()> job) { QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection); }

    // Worker only:
    AccessibleElementRef focusedElement();
    std::optional<TextRange> selectedTextRange(AtspiElement& element);
    std::optional<QRectF> boundsForRange(AtspiElement& element, TextRange range);
    std::optional<QString> stringForRange(AtspiElement& element, TextRange range);
    std::optional<TextRange> lineRangeForIndex(AtspiElement& element, int index);
    std::optional<FontAttributes> fontAtIndex(AtspiElement& element, int index);
    std::optional<QRectF> windowBounds(const ObjectRef& object);
    void checkPasswordField();

protected:
    void run() override;

private:
    QString busAddress() const;
    QDBusMessage call(const ObjectRef& object, const QString& interface, const QString& method,
                      const QVariantList& arguments = {});
    std::vector<QDBusMessage> callAll(const std::vector<QDBusMessage>& calls);
    QDBusConnection connectionTo(const QString& service);
    void closePeers();
    std::optional<QVariant> property(const ObjectRef& object, const QString& interface, const QString& name);
    std::optional<quint64> statesOf(const ObjectRef& object);
    bool hasState(const ObjectRef& object, State state);
    std::vector<ObjectRef> childrenOf(const ObjectRef& object);
    bool isOwn(const QString& service);
    ObjectRef focusedIn(const ObjectRef& window);
    ObjectRef searchFocused();
    ObjectRef topLevelOf(const ObjectRef& object);
    const QString* contentOf(AtspiElement& element);
    std::optional<TextRange> rangeInText(AtspiElement& element, int startPoints, int endPoints);
    void focusChanged(const QDBusMessage& event);
    void followRole(const ObjectRef& object);
    void forget(const ObjectRef& object);

    std::atomic<bool>& m_passwordFocused;
    std::atomic<bool>& m_passwordCheckPending;
    const QString m_connectionName;
    std::promise<bool> m_connected;
    QObject* m_context = nullptr; // lives on the worker; handed jobs run in its event loop
    // Worker thread only:
    std::optional<QDBusConnection> m_bus;
    // The names of the direct connections to applications that offer one, or none, by their bus names.
    std::map<QString, std::optional<QString>> m_peers;
    int m_peersOpened = 0;
    ObjectRef m_focused; // the element that last got the keyboard focus, in any application
    ObjectRef m_foreignFocused; // the same among other applications: where the user types
    std::map<QString, bool> m_ownByService; // whether an application's connection is this process's own
};

namespace {

// The accessibility bus answers in its own time: a desktop starts it on demand.
constexpr int AddressTimeoutMs = 1000;

} // namespace

QString AtspiQueries::Worker::busAddress() const
{
    // Set where the accessibility bus is not the session's (as every AT-SPI client reads it).
    const QString given = qEnvironmentVariable("AT_SPI_BUS_ADDRESS");
    if (!given.isEmpty())
        return given;
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected())
        return {};
    const auto call =
        QDBusMessage::createMethodCall(BusLauncher, BusLauncherPath, BusLauncher, QStringLiteral("GetAddress"));
    const QDBusMessage reply = session.call(call, QDBus::Block, AddressTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().toString();
}

void AtspiQueries::Worker::run()
{
    QObject context;
    m_context = &context;
    FocusListener listener([this](const QDBusMessage& event) { focusChanged(event); });
    const QString address = busAddress();
    if (!address.isEmpty())
        m_bus.emplace(QDBusConnection::connectToBus(address, m_connectionName));
    if (!m_bus || !m_bus->isConnected()) {
        m_bus.reset();
        QDBusConnection::disconnectFromBus(m_connectionName);
        m_context = nullptr;
        m_connected.set_value(false);
        return;
    }
    m_bus->connect(QString(), QString(), EventObject, QStringLiteral("StateChanged"), &listener,
                   SLOT(stateChanged(QDBusMessage)));
    // Applications send their focus events only while someone has asked the registry for them.
    call({Registry, RegistryPath}, Registry, QStringLiteral("RegisterEvent"), {FocusEvent, QStringList(), QString()});
    m_connected.set_value(true);
    // The element that had the focus before the worker listened sent no event; the first lookup should not have
    // to search every application for it.
    m_foreignFocused = searchFocused();

    exec();

    call({Registry, RegistryPath}, Registry, QStringLiteral("DeregisterEvent"), {FocusEvent});
    m_bus->disconnect(QString(), QString(), EventObject, QStringLiteral("StateChanged"), &listener,
                      SLOT(stateChanged(QDBusMessage)));
    closePeers();
    m_bus.reset();
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_context = nullptr;
}

namespace {

QDBusMessage methodCall(const ObjectRef& object, const QString& interface, const QString& method,
                        const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(object.service, object.path, interface, method);
    message.setArguments(arguments);
    return message;
}

QDBusMessage propertyCall(const ObjectRef& object, const QString& interface, const QString& name)
{
    return methodCall(object, Properties, QStringLiteral("Get"), {interface, name});
}

} // namespace

namespace {

bool answered(const QDBusMessage& reply, int arguments)
{
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() >= arguments;
}

std::optional<QVariant> propertyIn(const QDBusMessage& reply)
{
    if (!answered(reply, 1))
        return std::nullopt;
    return reply.arguments().first().value<QDBusVariant>().variant();
}

std::optional<quint64> statesIn(const QDBusMessage& reply)
{
    if (!answered(reply, 1))
        return std::nullopt;
    const auto words = qdbus_cast<QList<uint>>(reply.arguments().first());
    quint64 states = 0;
    for (qsizetype i = 0; i < std::min<qsizetype>(words.size(), 2); ++i)
        states |= quint64(words[i]) << (32 * i);
    return states;
}

bool hasTextIn(const QDBusMessage& interfaces)
{
    return answered(interfaces, 1) && interfaces.arguments().first().toStringList().contains(Text);
}

} // namespace

QDBusMessage AtspiQueries::Worker::call(const ObjectRef& object, const QString& interface, const QString& method,
                                        const QVariantList& arguments)
{
    return connectionTo(object.service)
        .call(methodCall(object, interface, method, arguments), QDBus::Block, QueryTimeoutMs);
}

// An application that offers a direct connection (GTK's do) answers over it without the two hops through the bus
// daemon. It is opened on the first question and served, as every connection, on QtDBus's own thread; one that
// closed (the application quit) is forgotten and the bus asked instead. This process's own elements are answered
// by its main thread and are always asked over the bus, without waiting for an address.
QDBusConnection AtspiQueries::Worker::connectionTo(const QString& service)
{
    if (!service.startsWith(QLatin1Char(':')) || isOwn(service))
        return *m_bus;
    const auto [known, added] = m_peers.try_emplace(service);
    if (added) {
        const QDBusMessage reply =
            m_bus->call(methodCall({service, RootPath}, Application, QStringLiteral("GetApplicationBusAddress")),
                        QDBus::Block, QueryTimeoutMs);
        const QString address = answered(reply, 1) ? reply.arguments().first().toString() : QString();
        if (!address.isEmpty()) {
            const QString name = QStringLiteral("%1-peer-%2").arg(m_connectionName).arg(++m_peersOpened);
            if (QDBusConnection::connectToPeer(address, name).isConnected())
                known->second = name;
            else
                QDBusConnection::disconnectFromPeer(name);
        }
    }
    if (!known->second)
        return *m_bus;
    QDBusConnection peer(*known->second);
    if (peer.isConnected())
        return peer;
    qCDebug(lcAtspi) << "an application's direct connection closed";
    QDBusConnection::disconnectFromPeer(*known->second);
    known->second.reset();
    return *m_bus;
}

void AtspiQueries::Worker::closePeers()
{
    for (const auto& [service, name] : m_peers) {
        if (name)
            QDBusConnection::disconnectFromPeer(*name);
    }
    m_peers.clear();
}

// Sends every call before waiting for the first answer: a question that needs several answers of one application
// waits for the slowest of them, not for their sum.
std::vector<QDBusMessage> AtspiQueries::Worker::callAll(const std::vector<QDBusMessage>& calls)
{
    std::vector<QDBusPendingCall> pending;
    pending.reserve(calls.size());
    for (const QDBusMessage& message : calls)
        pending.push_back(connectionTo(message.service()).asyncCall(message, QueryTimeoutMs));
    std::vector<QDBusMessage> replies;
    replies.reserve(calls.size());
    for (QDBusPendingCall& call : pending) {
        call.waitForFinished();
        replies.push_back(call.reply());
    }
    return replies;
}

std::optional<QVariant> AtspiQueries::Worker::property(const ObjectRef& object, const QString& interface,
                                                       const QString& name)
{
    return propertyIn(call(object, Properties, QStringLiteral("Get"), {interface, name}));
}

std::optional<quint64> AtspiQueries::Worker::statesOf(const ObjectRef& object)
{
    return statesIn(call(object, Accessible, QStringLiteral("GetState")));
}

bool AtspiQueries::Worker::hasState(const ObjectRef& object, State state)
{
    const auto states = statesOf(object);
    return states && (*states & (quint64(1) << state));
}

std::vector<ObjectRef> AtspiQueries::Worker::childrenOf(const ObjectRef& object)
{
    const QDBusMessage reply = call(object, Accessible, QStringLiteral("GetChildren"));
    return answered(reply, 1) ? objectsIn(reply.arguments().first()) : std::vector<ObjectRef> {};
}

// This process's own elements (the panels) are never where the user types: their focus events must not replace
// the element of the application the user works in, and the search skips them. Asked of the bus once per
// application; the bus answers itself, so asking never waits for an application.
bool AtspiQueries::Worker::isOwn(const QString& service)
{
    if (service.isEmpty())
        return false;
    const auto [known, added] = m_ownByService.try_emplace(service, false);
    if (added) {
        const QDBusMessage reply =
            call({BusDaemon, BusDaemonPath}, BusDaemon, QStringLiteral("GetConnectionUnixProcessID"), {service});
        known->second =
            answered(reply, 1) && qint64(reply.arguments().first().toUInt()) == QCoreApplication::applicationPid();
    }
    return known->second;
}

// The first element of `window` with the keyboard focus, found by the application itself.
ObjectRef AtspiQueries::Worker::focusedIn(const ObjectRef& window)
{
    QDBusArgument rule;
    rule.beginStructure();
    rule << QList<int> {1 << StateFocused, 0} << int(MatchAll) << QMap<QString, QString>() << int(MatchNone)
         << QList<int>() << int(MatchNone) << QStringList() << int(MatchNone) << false;
    rule.endStructure();
    const QDBusMessage reply = call(window, Collection, QStringLiteral("GetMatches"),
                                    {QVariant::fromValue(rule), uint(SortCanonical), 1, true});
    if (!answered(reply, 1))
        return {};
    const auto matches = objectsIn(reply.arguments().first());
    return matches.empty() ? ObjectRef {} : matches.front();
}

// The focused element of the active window of any other application (the focus events may have been missed, when
// the element got the focus before the worker started listening).
ObjectRef AtspiQueries::Worker::searchFocused()
{
    for (const ObjectRef& application : childrenOf({Registry, RootPath})) {
        if (application.isNull() || isOwn(application.service))
            continue;
        for (const ObjectRef& window : childrenOf(application)) {
            if (window.isNull() || !hasState(window, StateActive))
                continue;
            if (ObjectRef found = focusedIn(window); !found.isNull())
                return found;
        }
    }
    return {};
}

AccessibleElementRef AtspiQueries::Worker::focusedElement()
{
    QElapsedTimer timer;
    timer.start();
    ObjectRef focused = m_foreignFocused;
    bool stillFocused = false, hasText = false;
    if (!focused.isNull()) {
        const auto replies = callAll({methodCall(focused, Accessible, QStringLiteral("GetState")),
                                      methodCall(focused, Accessible, QStringLiteral("GetInterfaces"))});
        const auto states = statesIn(replies[0]);
        stillFocused = states && (*states & (quint64(1) << StateFocused));
        hasText = hasTextIn(replies[1]);
    }
    if (!stillFocused) {
        focused = searchFocused();
        if (!focused.isNull())
            hasText = hasTextIn(call(focused, Accessible, QStringLiteral("GetInterfaces")));
    }
    qCDebug(lcAtspi) << "focused element" << (stillFocused ? "from the focus events" : "searched for")
                     << (focused.isNull() ? "not found" : "found") << "in" << timer.elapsed() << "ms";
    if (focused.isNull())
        return nullptr;
    return std::make_shared<AtspiElement>(focused, hasText);
}

// The whole text, read once per element for the offset conversions, by a call whose failure is reported; the
// CharacterCount property is not asked, since some toolkits answer it with 0 when they have no time.
const QString* AtspiQueries::Worker::contentOf(AtspiElement& element)
{
    if (!element.content) {
        const QDBusMessage reply = call(element.object, Text, QStringLiteral("GetText"), {0, -1});
        if (!answered(reply, 1))
            return nullptr;
        element.content = reply.arguments().first().toString();
    }
    return &*element.content;
}

// The range between two of the application's offsets in UTF-16 units. An offset past the end of the text read
// before means that text is out of date (typed into since): it is read once more.
std::optional<TextRange> AtspiQueries::Worker::rangeInText(AtspiElement& element, int startPoints, int endPoints)
{
    for (int read = 0; read < 2; ++read) {
        const QString* content = contentOf(element);
        if (!content)
            return std::nullopt;
        const auto start = TextOffsets::toUtf16(*content, startPoints);
        const auto end = TextOffsets::toUtf16(*content, endPoints);
        if (start && end)
            return TextRange {*start, *end - *start};
        qCDebug(lcAtspi) << "an offset past the end of the text read: reading it again";
        element.content.reset();
    }
    return std::nullopt;
}

std::optional<TextRange> AtspiQueries::Worker::selectedTextRange(AtspiElement& element)
{
    // The text is read with the first answers: every offset needs it.
    std::vector<QDBusMessage> calls {methodCall(element.object, Text, QStringLiteral("GetNSelections")),
                                     propertyCall(element.object, Text, QStringLiteral("CaretOffset"))};
    if (!element.content)
        calls.push_back(methodCall(element.object, Text, QStringLiteral("GetText"), {0, -1}));
    const auto replies = callAll(calls);
    if (replies.size() > 2 && answered(replies[2], 1))
        element.content = replies[2].arguments().first().toString();
    const QDBusMessage& selections = replies[0];
    if (answered(selections, 1) && selections.arguments().first().toInt() > 0) {
        const QDBusMessage range = call(element.object, Text, QStringLiteral("GetSelection"), {0});
        if (answered(range, 2)) {
            const int a = range.arguments().at(0).toInt(), b = range.arguments().at(1).toInt();
            if (a != b)
                return rangeInText(element, std::min(a, b), std::max(a, b));
        }
    }
    const auto caret = propertyIn(replies[1]);
    bool ok = false;
    const int offset = caret ? caret->toInt(&ok) : -1;
    if (!ok || offset < 0)
        return std::nullopt;
    return rangeInText(element, offset, offset);
}

namespace {

QDBusMessage characterExtentsCall(const ObjectRef& text, int offset)
{
    return methodCall(text, Text, QStringLiteral("GetCharacterExtents"), {offset, uint(CoordScreen)});
}

// A character's rectangle; an empty one (past the end of the text, as toolkits answer) is none.
std::optional<QRectF> extentsIn(const QDBusMessage& reply)
{
    if (!answered(reply, 4))
        return std::nullopt;
    const auto& a = reply.arguments();
    if (a.at(3).toInt() <= 0)
        return std::nullopt;
    return rectOf(a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt(), a.at(3).toInt());
}

} // namespace

std::optional<QRectF> AtspiQueries::Worker::boundsForRange(AtspiElement& element, TextRange range)
{
    const QString* content = contentOf(element);
    if (!content || range.location < 0 || range.length < 0 || range.location + range.length > content->size())
        return std::nullopt;
    const int start = TextOffsets::toCodePoints(*content, range.location);
    if (range.length == 0) {
        // The caret: the left edge of the character after it, or the right edge of the one before it.
        std::vector<QDBusMessage> calls {characterExtentsCall(element.object, start)};
        if (start > 0)
            calls.push_back(characterExtentsCall(element.object, start - 1));
        const auto replies = callAll(calls);
        const auto after = extentsIn(replies[0]);
        if (after && start < content->size())
            return QRectF(after->x(), after->y(), 0, after->height());
        if (start > 0) {
            if (const auto before = extentsIn(replies[1]))
                return QRectF(before->right(), before->y(), 0, before->height());
        }
        if (after)
            return QRectF(after->x(), after->y(), 0, after->height());
        return std::nullopt;
    }
    const int end = TextOffsets::toCodePoints(*content, range.location + range.length);
    const QDBusMessage reply =
        call(element.object, Text, QStringLiteral("GetRangeExtents"), {start, end, uint(CoordScreen)});
    if (!answered(reply, 4))
        return std::nullopt;
    const auto& a = reply.arguments();
    return rectOf(a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt(), a.at(3).toInt());
}

std::optional<QString> AtspiQueries::Worker::stringForRange(AtspiElement& element, TextRange range)
{
    const QString* content = contentOf(element);
    if (!content || range.location < 0 || range.length < 0 || range.location + range.length > content->size())
        return std::nullopt;
    return content->mid(range.location, range.length);
}

std::optional<TextRange> AtspiQueries::Worker::lineRangeForIndex(AtspiElement& element, int index)
{
    const QString* content = contentOf(element);
    if (!content || index < 0 || index > content->size())
        return std::nullopt;
    const QDBusMessage reply = call(element.object, Text, QStringLiteral("GetStringAtOffset"),
                                    {TextOffsets::toCodePoints(*content, index), uint(GranularityLine)});
    if (!answered(reply, 3))
        return std::nullopt;
    const auto start = TextOffsets::toUtf16(*content, reply.arguments().at(1).toInt());
    const auto end = TextOffsets::toUtf16(*content, reply.arguments().at(2).toInt());
    if (!start || !end || *end < *start)
        return std::nullopt;
    return TextRange {*start, *end - *start};
}

std::optional<FontAttributes> AtspiQueries::Worker::fontAtIndex(AtspiElement& element, int index)
{
    const QString* content = contentOf(element);
    if (!content || index < 0 || index >= content->size())
        return std::nullopt;
    const QDBusMessage reply = call(element.object, Text, QStringLiteral("GetAttributeRun"),
                                    {TextOffsets::toCodePoints(*content, index), true});
    if (!answered(reply, 1))
        return std::nullopt;
    const auto attributes = qdbus_cast<QMap<QString, QString>>(reply.arguments().first());
    FontAttributes font;
    bool ok = false;
    if (const auto size = attributes.value(QStringLiteral("size")).toDouble(&ok); ok)
        font.size = size;
    if (const auto family = attributes.find(QStringLiteral("family-name")); family != attributes.end())
        font.name = *family;
    return font;
}

// The ancestor whose parent is the application: the top-level window. The walk is bounded, since the parents come
// from another process that may answer in a loop.
ObjectRef AtspiQueries::Worker::topLevelOf(const ObjectRef& object)
{
    constexpr int MaxDepth = 64;
    ObjectRef current = object;
    for (int depth = 0; depth < MaxDepth; ++depth) {
        const auto parentValue = property(current, Accessible, QStringLiteral("Parent"));
        if (!parentValue || parentValue->metaType() != QMetaType::fromType<QDBusArgument>())
            return {};
        const ObjectRef parent = objectIn(parentValue->value<QDBusArgument>());
        if (parent.isNull())
            return {};
        const QDBusMessage role = call(parent, Accessible, QStringLiteral("GetRole"));
        if (answered(role, 1) && role.arguments().first().toUInt() == RoleApplication)
            return current;
        current = parent;
    }
    return {};
}

std::optional<QRectF> AtspiQueries::Worker::windowBounds(const ObjectRef& object)
{
    const ObjectRef window = topLevelOf(object);
    if (window.isNull())
        return std::nullopt;
    const QDBusMessage reply = call(window, Component, QStringLiteral("GetExtents"), {uint(CoordScreen)});
    if (!answered(reply, 1) || reply.arguments().first().metaType() != QMetaType::fromType<QDBusArgument>())
        return std::nullopt;
    int x = 0, y = 0, width = 0, height = 0;
    const auto extents = reply.arguments().first().value<QDBusArgument>();
    extents.beginStructure();
    extents >> x >> y >> width >> height;
    extents.endStructure();
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return rectOf(x, y, width, height);
}

void AtspiQueries::Worker::focusChanged(const QDBusMessage& event)
{
    const QVariantList arguments = event.arguments();
    if (arguments.size() < 2 || arguments.first().toString() != QLatin1String("focused"))
        return;
    const ObjectRef source {event.service(), event.path()};
    if (source.isNull())
        return;
    if (arguments.at(1).toInt() == 0) {
        forget(source);
        return;
    }
    m_focused = source;
    followRole(source);
    if (!isOwn(source.service))
        m_foreignFocused = source;
}

// The role is asked without waiting for it: the element may be this process's own, whose answer comes from its
// main thread, which may itself be waiting for the worker.
void AtspiQueries::Worker::followRole(const ObjectRef& object)
{
    const auto message =
        QDBusMessage::createMethodCall(object.service, object.path, Accessible, QStringLiteral("GetRole"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(message, QueryTimeoutMs), m_context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, m_context, [this, object, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> role = *watcher;
        if (object == m_focused)
            m_passwordFocused.store(role.isValid() && role.value() == RolePasswordText);
    });
}

void AtspiQueries::Worker::forget(const ObjectRef& object)
{
    if (object == m_focused) {
        m_focused = {};
        m_passwordFocused.store(false);
    }
    if (object == m_foreignFocused)
        m_foreignFocused = {};
}

// Asked of the application itself whether the password field still has the focus; a call that fails (the
// application is gone) or a defunct element answers no.
void AtspiQueries::Worker::checkPasswordField()
{
    m_passwordCheckPending.store(false);
    if (!m_passwordFocused.load() || m_focused.isNull())
        return;
    const auto states = statesOf(m_focused);
    if (states && (*states & (quint64(1) << StateFocused)) && !(*states & (quint64(1) << StateDefunct)))
        return;
    forget(m_focused);
}

AtspiQueries::AtspiQueries()
    : m_worker(std::make_unique<Worker>(m_passwordFocused, m_passwordCheckPending))
{
    m_available = m_worker->begin();
    if (!m_available)
        qCInfo(lcAtspi) << "no accessibility bus; the caret cannot be located";
}

AtspiQueries::~AtspiQueries()
{
    if (m_available)
        m_worker->end();
}

bool AtspiQueries::isPasswordFocused()
{
    const bool focused = m_passwordFocused.load();
    if (focused)
        checkPasswordFieldAgain();
    return focused;
}

void AtspiQueries::checkPasswordFieldAgain()
{
    if (!m_available || !m_passwordFocused.load() || m_passwordCheckPending.exchange(true))
        return;
    Worker* worker = m_worker.get();
    m_worker->post([worker] { worker->checkPasswordField(); });
}

template <class R> R AtspiQueries::onWorker(std::function<R()> query, R fallback)
{
    if (!m_available)
        return fallback;
    if (m_worker->isCurrent())
        return query();
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    m_worker->post([promise, query = std::move(query)] { promise->set_value(query()); });
    if (future.wait_for(std::chrono::milliseconds(HandOverTimeoutMs)) != std::future_status::ready)
        return fallback;
    return future.get();
}

void AtspiQueries::perform(std::function<void()> job)
{
    if (!m_available) {
        job();
        return;
    }
    m_worker->post(std::move(job));
}

AccessibleElementRef AtspiQueries::focusedElement()
{
    return onWorker<AccessibleElementRef>([worker = m_worker.get()] { return worker->focusedElement(); }, nullptr);
}

std::optional<TextRange> AtspiQueries::selectedTextRange(const AccessibleElementRef& ref)
{
    return onWorker<std::optional<TextRange>>(
        [worker = m_worker.get(), ref]() -> std::optional<TextRange> {
            AtspiElement* element = asElement(ref);
            return element ? worker->selectedTextRange(*element) : std::nullopt;
        },
        std::nullopt);
}

std::optional<QRectF> AtspiQueries::boundsForRange(const AccessibleElementRef& ref, TextRange range)
{
    return onWorker<std::optional<QRectF>>(
        [worker = m_worker.get(), ref, range]() -> std::optional<QRectF> {
            AtspiElement* element = asElement(ref);
            return element ? worker->boundsForRange(*element, range) : std::nullopt;
        },
        std::nullopt);
}

std::optional<QString> AtspiQueries::stringForRange(const AccessibleElementRef& ref, TextRange range)
{
    return onWorker<std::optional<QString>>(
        [worker = m_worker.get(), ref, range]() -> std::optional<QString> {
            AtspiElement* element = asElement(ref);
            return element ? worker->stringForRange(*element, range) : std::nullopt;
        },
        std::nullopt);
}

std::optional<TextRange> AtspiQueries::lineRangeForIndex(const AccessibleElementRef& ref, int index)
{
    return onWorker<std::optional<TextRange>>(
        [worker = m_worker.get(), ref, index]() -> std::optional<TextRange> {
            AtspiElement* element = asElement(ref);
            return element ? worker->lineRangeForIndex(*element, index) : std::nullopt;
        },
        std::nullopt);
}

std::optional<FontAttributes> AtspiQueries::fontAtIndex(const AccessibleElementRef& ref, int index)
{
    return onWorker<std::optional<FontAttributes>>(
        [worker = m_worker.get(), ref, index]() -> std::optional<FontAttributes> {
            AtspiElement* element = asElement(ref);
            return element ? worker->fontAtIndex(*element, index) : std::nullopt;
        },
        std::nullopt);
}

std::optional<QRectF> AtspiQueries::windowBounds(const AccessibleElementRef& ref)
{
    return onWorker<std::optional<QRectF>>(
        [worker = m_worker.get(), ref]() -> std::optional<QRectF> {
            const auto* element = dynamic_cast<const AtspiElement*>(ref.get());
            return element ? worker->windowBounds(element->object) : std::nullopt;
        },
        std::nullopt);
}

} // namespace zv

#include "AtspiQueries.moc"
