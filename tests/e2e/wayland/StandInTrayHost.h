#pragma once

// A tray on the session bus as desktop bars host one (swaybar, KDE's panel, GNOME's extension): the
// StatusNotifierWatcher that programs register their icons with, which reads an icon's menu over dbusmenu as the bar
// does when the user opens it.

#include "../E2ESupport.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace zv::e2e {

class StatusNotifierWatcher : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit StatusNotifierWatcher(QObject* parent)
        : QDBusAbstractAdaptor(parent)
    { }

    QStringList items() const { return m_items; }
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
    {
        // An item names its bus name, or only its object path on the caller's own name.
        m_items.append(service.startsWith('/') ? message.service() + service : service);
        Q_EMIT StatusNotifierItemRegistered(m_items.last());
    }
    void RegisterStatusNotifierHost(const QString&) { }

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QStringList m_items;
};

// One row of a menu as dbusmenu lays it out: its label, and the rows of its submenu.
struct TrayMenuRow
{
    QString label;
    QList<TrayMenuRow> children;
};

// Lives as long as the run's session bus: it is never destroyed.
class StandInTrayHost
{
public:
    // Before the program starts: Qt looks for a watcher once, when the tray icon is made.
    bool start()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        m_object = new QObject;
        m_watcher = new StatusNotifierWatcher(m_object);
        return bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), m_object) &&
            bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }

    // The labels of the registered icon's menu, each row as "label" and a submenu's as "label/row", once it is
    // opened as a bar opens it; nothing when no icon registered within `ms`.
    std::optional<QStringList> openMenu(int ms = 15000)
    {
        if (!waitUntil([&] { return !m_watcher->items().isEmpty(); }, ms)) {
            m_problem = QStringLiteral("no icon registered");
            return std::nullopt;
        }
        QString item = m_watcher->items().last();
        QString service = item;
        QString itemPath = QStringLiteral("/StatusNotifierItem");
        if (const qsizetype slash = item.indexOf('/'); slash > 0) {
            service = item.left(slash);
            itemPath = item.mid(slash);
        }
        QDBusConnection bus = QDBusConnection::sessionBus();
        QDBusMessage get = QDBusMessage::createMethodCall(
            service, itemPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get.setArguments({QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Menu")});
        const QDBusMessage menuReply = bus.call(get, QDBus::Block, 5000);
        if (menuReply.type() != QDBusMessage::ReplyMessage || menuReply.arguments().isEmpty()) {
            m_problem = item + ": " + menuReply.errorMessage();
            return std::nullopt;
        }
        const QString menuPath =
            menuReply.arguments().first().value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
        const QString dbusmenu = QStringLiteral("com.canonical.dbusmenu");
        QDBusMessage aboutToShow =
            QDBusMessage::createMethodCall(service, menuPath, dbusmenu, QStringLiteral("AboutToShow"));
        aboutToShow.setArguments({0});
        bus.call(aboutToShow, QDBus::Block, 5000);
        QDBusMessage layout = QDBusMessage::createMethodCall(service, menuPath, dbusmenu, QStringLiteral("GetLayout"));
        layout.setArguments({0, -1, QStringList {QStringLiteral("label")}});
        const QDBusMessage reply = bus.call(layout, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
            m_problem = menuPath + ": " + reply.errorMessage();
            return std::nullopt;
        }
        QStringList labels;
        flatten(readRow(reply.arguments().at(1).value<QDBusArgument>()), QString(), labels);
        return labels;
    }

    // Why the menu could not be read.
    const QString& problem() const { return m_problem; }

private:
    static TrayMenuRow readRow(const QDBusArgument& argument)
    {
        TrayMenuRow row;
        int id = 0;
        QVariantMap properties;
        argument.beginStructure();
        argument >> id >> properties;
        row.label = properties.value(QStringLiteral("label")).toString().remove('_');
        argument.beginArray();
        while (!argument.atEnd()) {
            QDBusVariant child;
            argument >> child;
            row.children.append(readRow(child.variant().value<QDBusArgument>()));
        }
        argument.endArray();
        argument.endStructure();
        return row;
    }

    static void flatten(const TrayMenuRow& row, const QString& prefix, QStringList& out)
    {
        for (const TrayMenuRow& child : row.children) {
            if (child.label.isEmpty())
                continue;
            out.append(prefix + child.label);
            flatten(child, prefix + child.label + '/', out);
        }
    }

    QObject* m_object = nullptr;
    StatusNotifierWatcher* m_watcher = nullptr;
    QString m_problem;
};

} // namespace zv::e2e
