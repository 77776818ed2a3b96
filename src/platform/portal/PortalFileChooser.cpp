#include "PortalFileChooser.h"

#include "platform/portal/PortalRequest.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QRegularExpression>
#include <QUrl>

namespace zv {

namespace {

const QString chooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
constexpr int versionTimeoutMs = 1000;

// One pattern of a filter: kind 0 is a glob ("*.json"), 1 a MIME type.
struct FilterPattern
{
    uint kind = 0;
    QString pattern;
};

struct Filter
{
    QString name;
    QList<FilterPattern> patterns;
};

} // namespace

} // namespace zv

Q_DECLARE_METATYPE(zv::FilterPattern)
Q_DECLARE_METATYPE(zv::Filter)

namespace zv {

namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const FilterPattern& pattern)
{
    argument.beginStructure();
    argument << pattern.kind << pattern.pattern;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, FilterPattern& pattern)
{
    argument.beginStructure();
    argument >> pattern.kind >> pattern.pattern;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const Filter& filter)
{
    argument.beginStructure();
    argument << filter.name << filter.patterns;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Filter& filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.patterns;
    argument.endStructure();
    return argument;
}

void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<FilterPattern>();
        qDBusRegisterMetaType<QList<FilterPattern>>();
        qDBusRegisterMetaType<Filter>();
        qDBusRegisterMetaType<QList<Filter>>();
        return true;
    }();
    Q_UNUSED(registered);
}

// "JSON (*.json)" → "JSON" with the glob "*.json"; a filter without parentheses is its own pattern.
Filter filterOf(const QString& nameFilter)
{
    static const QRegularExpression shape(QStringLiteral("^(.*)\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch match = shape.match(nameFilter);
    Filter filter;
    filter.name = match.hasMatch() ? match.captured(1).trimmed() : nameFilter.trimmed();
    const QString globs = match.hasMatch() ? match.captured(2) : nameFilter;
    for (const QString& glob : globs.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        filter.patterns.append({0, glob});
    return filter;
}

// The portal's results hold the chosen files as URIs.
QStringList urisOf(const QVariantMap& results)
{
    const QVariant uris = results.value(QStringLiteral("uris"));
    if (uris.userType() == qMetaTypeId<QDBusArgument>())
        return qdbus_cast<QStringList>(uris.value<QDBusArgument>());
    return uris.toStringList();
}

} // namespace

PortalFileChooser::PortalFileChooser(QDBusConnection bus)
    : m_bus(std::move(bus))
{
    registerTypes();
}

bool PortalFileChooser::isAvailable()
{
    if (!m_bus.isConnected())
        return false;
    // Asking the interface's version starts the portal where it is installed but not running; a portal without a
    // file chooser answers with an error.
    QDBusMessage get =
        QDBusMessage::createMethodCall(PortalRequest::service, PortalRequest::path,
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << chooserInterface << QStringLiteral("version");
    const QDBusMessage reply = m_bus.call(get, QDBus::BlockWithGui, versionTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

QVariant PortalFileChooser::portalFilters(const QStringList& nameFilters)
{
    registerTypes();
    QList<Filter> filters;
    for (const QString& nameFilter : nameFilters)
        filters.append(filterOf(nameFilter));
    return QVariant::fromValue(filters);
}

FileChooserAnswer PortalFileChooser::choose(const FileChoice& choice, const QString& parentWindow)
{
    if (!m_bus.isConnected())
        return {};
    QVariantMap options {{QStringLiteral("modal"), true}};
    if (!choice.acceptLabel.isEmpty())
        options.insert(QStringLiteral("accept_label"), choice.acceptLabel);
    if (!choice.nameFilters.isEmpty())
        options.insert(QStringLiteral("filters"), portalFilters(choice.nameFilters));
    // A folder is a byte string ending in a NUL.
    if (!choice.currentFolder.isEmpty())
        options.insert(QStringLiteral("current_folder"), QByteArray(choice.currentFolder.toUtf8() + '\0'));
    const bool save = choice.kind == FileChoice::Kind::Save;
    if (save && !choice.currentName.isEmpty())
        options.insert(QStringLiteral("current_name"), choice.currentName);
    const std::optional<PortalRequest::Response> response =
        PortalRequest::call(m_bus, chooserInterface, save ? QStringLiteral("SaveFile") : QStringLiteral("OpenFile"),
                            {parentWindow, choice.title}, options, CallTimeoutMs);
    if (!response)
        return {};
    // 0: chosen, 1: cancelled by the user, 2: ended another way.
    if (response->code == 1)
        return {FileChooserAnswer::Outcome::Cancelled, {}};
    if (response->code != 0)
        return {};
    const QStringList uris = urisOf(response->results);
    const QUrl chosen = uris.isEmpty() ? QUrl() : QUrl(uris.first());
    if (!chosen.isLocalFile())
        return {};
    return {FileChooserAnswer::Outcome::Chosen, chosen.toLocalFile()};
}

} // namespace zv
