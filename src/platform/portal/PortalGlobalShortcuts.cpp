#include "PortalGlobalShortcuts.h"

#include "platform/KeyCodes.h"
#include "platform/KeyboardLayout.h"
#include "platform/portal/PortalRequest.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QHash>

#include <xkbcommon/xkbcommon.h>

namespace zv {

namespace {

const QString service = PortalRequest::service;
const QString path = PortalRequest::path;
const QString interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// One element of the portal's a(sa{sv}): a shortcut's id and its properties.
struct PortalShortcut
{
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

} // namespace zv

Q_DECLARE_METATYPE(zv::PortalShortcut)

namespace zv {

namespace {

void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
        return true;
    }();
    Q_UNUSED(registered);
}

// The portal's shortcut lists arrive as a D-Bus argument inside the variant; anything else reads as none.
QList<GlobalShortcuts::Binding> bindingsFrom(const QVariant& value)
{
    QList<GlobalShortcuts::Binding> bindings;
    if (value.userType() != qMetaTypeId<QDBusArgument>())
        return bindings;
    const auto argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a(sa{sv})"))
        return bindings;
    for (const PortalShortcut& shortcut : qdbus_cast<QList<PortalShortcut>>(argument))
        bindings.append({shortcut.id, shortcut.properties.value(QStringLiteral("trigger_description")).toString()});
    return bindings;
}

// Errors that mean there is no such portal here, rather than a portal that said no.
bool meansMissing(const QDBusError& error)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
    case QDBusError::UnknownObject:
    case QDBusError::Disconnected:
        return true;
    default:
        return false;
    }
}

// The keysym names of the keys whose name does not depend on the layout.
QString namedKey(int keyCode)
{
    static const QHash<int, const char*> names {
        {keys::Return, "Return"},  {keys::Tab, "Tab"},
        {keys::Space, "space"},    {keys::Delete, "BackSpace"},
        {keys::Escape, "Escape"},  {keys::ForwardDelete, "Delete"},
        {keys::Home, "Home"},      {keys::End, "End"},
        {keys::PageUp, "Prior"},   {keys::PageDown, "Next"},
        {keys::LeftArrow, "Left"}, {keys::RightArrow, "Right"},
        {keys::UpArrow, "Up"},     {keys::DownArrow, "Down"},
        {keys::F1, "F1"},          {keys::F2, "F2"},
        {keys::F3, "F3"},          {keys::F4, "F4"},
        {keys::F5, "F5"},          {keys::F6, "F6"},
        {keys::F7, "F7"},          {keys::F8, "F8"},
        {keys::F9, "F9"},          {keys::F10, "F10"},
        {keys::F11, "F11"},        {keys::F12, "F12"},
        {keys::F13, "F13"},        {keys::F14, "F14"},
        {keys::F15, "F15"},        {keys::F16, "F16"},
        {keys::F17, "F17"},        {keys::F18, "F18"},
        {keys::F19, "F19"},        {keys::F20, "F20"},
    };
    const auto it = names.find(keyCode);
    return it == names.end() ? QString() : QString::fromLatin1(*it);
}

// The keysym name of the character the layout's key types: "a", "1", "comma".
QString characterKey(int keyCode, const KeyboardLayout* layout)
{
    const std::optional<QString> character = layout ? layout->characterForKeyCode(keyCode) : std::nullopt;
    if (!character || character->isEmpty())
        return {};
    const QList<uint> codePoints = character->toLower().toUcs4();
    if (codePoints.size() != 1)
        return {};
    const xkb_keysym_t keysym = xkb_utf32_to_keysym(codePoints.first());
    char name[64] = {};
    if (keysym == XKB_KEY_NoSymbol || xkb_keysym_get_name(keysym, name, sizeof name) <= 0)
        return {};
    return QString::fromLatin1(name);
}

} // namespace

PortalGlobalShortcuts::PortalGlobalShortcuts(QDBusConnection bus, const KeyboardLayout* layout, QObject* parent)
    : GlobalShortcuts(parent)
    , m_bus(std::move(bus))
    , m_layout(layout)
{
    registerTypes();
    if (!m_bus.isConnected())
        return;
    m_bus.connect(service, path, interface, QStringLiteral("Activated"), this, SLOT(shortcutActivated(QDBusMessage)));
    m_bus.connect(service, path, interface, QStringLiteral("ShortcutsChanged"), this,
                  SLOT(shortcutsChanged(QDBusMessage)));
}

PortalGlobalShortcuts::~PortalGlobalShortcuts()
{
    closeSession();
}

QString PortalGlobalShortcuts::trigger(int keyCode, quint64 flags, const KeyboardLayout* layout)
{
    QString key = namedKey(keyCode);
    if (key.isEmpty())
        key = characterKey(keyCode, layout);
    if (key.isEmpty())
        return {};
    QStringList parts;
    if (flags & keys::CtrlFlag)
        parts << QStringLiteral("CTRL");
    if (flags & keys::AltFlag)
        parts << QStringLiteral("ALT");
    if (flags & keys::ShiftFlag)
        parts << QStringLiteral("SHIFT");
    if (flags & keys::SuperFlag)
        parts << QStringLiteral("LOGO");
    parts << key;
    return parts.join(QLatin1Char('+'));
}

void PortalGlobalShortcuts::bind(const QList<Shortcut>& shortcuts)
{
    m_wanted = shortcuts;
    if (!m_bus.isConnected()) {
        setState(State::Missing);
        return;
    }
    // The portal binds a session's shortcuts once: a change takes a session of its own.
    closeSession();
    setState(State::Binding);
    createSession();
}

void PortalGlobalShortcuts::createSession()
{
    const QString token = QStringLiteral("zv_session_%1").arg(++m_tokens);
    request(QStringLiteral("CreateSession"), {}, {{QStringLiteral("session_handle_token"), token}},
            [this](uint response, const QVariantMap& results) {
                const QString session = PortalRequest::objectPath(results.value(QStringLiteral("session_handle")));
                if (response != 0 || session.isEmpty()) {
                    setState(State::Refused);
                    return;
                }
                m_session = session;
                bindShortcuts();
            });
}

void PortalGlobalShortcuts::bindShortcuts()
{
    QList<PortalShortcut> shortcuts;
    for (const Shortcut& shortcut : m_wanted) {
        QVariantMap properties {{QStringLiteral("description"), shortcut.description}};
        if (const QString preferred = trigger(shortcut.keyCode, shortcut.flags, m_layout); !preferred.isEmpty())
            properties.insert(QStringLiteral("preferred_trigger"), preferred);
        shortcuts.append({shortcut.id, properties});
    }
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts), QString()}, {},
            [this](uint response, const QVariantMap& results) {
                if (response != 0) {
                    setState(State::Refused);
                    return;
                }
                setState(State::Bound, bindingsFrom(results.value(QStringLiteral("shortcuts"))));
            });
}

void PortalGlobalShortcuts::closeSession()
{
    if (m_request)
        std::exchange(m_request, nullptr)->cancel();
    if (m_session.isEmpty())
        return;
    m_bus.call(QDBusMessage::createMethodCall(service, m_session, sessionInterface, QStringLiteral("Close")),
               QDBus::NoBlock);
    m_session.clear();
}

void PortalGlobalShortcuts::request(const QString& method, const QVariantList& arguments, const QVariantMap& options,
                                    PortalRequest::Answer answer)
{
    m_request = PortalRequest::send(
        m_bus, interface, method, arguments, options,
        [this, answer = std::move(answer)](uint response, const QVariantMap& results) {
            m_request = nullptr;
            answer(response, results);
        },
        [this](const QDBusError& error) {
            m_request = nullptr;
            qWarning("Lumeno Zivadari: the global shortcuts portal: %s", qPrintable(error.message()));
            closeSession();
            setState(meansMissing(error) ? State::Missing : State::Refused);
        },
        this);
}

void PortalGlobalShortcuts::shortcutActivated(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (m_session.isEmpty() || arguments.size() < 2 || PortalRequest::objectPath(arguments.at(0)) != m_session)
        return;
    Q_EMIT activated(arguments.at(1).toString());
}

void PortalGlobalShortcuts::shortcutsChanged(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (m_session.isEmpty() || arguments.size() < 2 || PortalRequest::objectPath(arguments.at(0)) != m_session)
        return;
    setState(State::Bound, bindingsFrom(arguments.at(1)));
}

void PortalGlobalShortcuts::setState(State state, QList<Binding> bindings)
{
    if (state == m_state && bindings == m_bindings)
        return;
    m_state = state;
    m_bindings = std::move(bindings);
    Q_EMIT stateChanged();
}

} // namespace zv
