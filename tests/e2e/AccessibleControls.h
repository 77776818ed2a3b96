#pragma once

// The program's own controls over AT-SPI, found by name and role and pressed as a screen reader presses them.

#include "E2ESupport.h"
#include "EditorView.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <atspi/atspi.h>

namespace zv::e2e {

// The program's own widgets over AT-SPI: the control of `role` named `name` inside the application of process
// `pid`, or none; a check box (a switch) unless told. A switch's row label has the same name.
inline AtspiAccessible* findNamed(AtspiAccessible* node, const QString& name, int depth, int& budget,
                                  AtspiRole role = ATSPI_ROLE_CHECK_BOX)
{
    if (--budget < 0 || depth > 40)
        return nullptr;
    gchar* own = atspi_accessible_get_name(node, nullptr);
    bool match = own && QString::fromUtf8(own) == name;
    g_free(own);
    match = match && atspi_accessible_get_role(node, nullptr) == role;
    if (match)
        return static_cast<AtspiAccessible*>(g_object_ref(node));
    const int children = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < children; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        if (!child)
            continue;
        AtspiAccessible* found = findNamed(child, name, depth + 1, budget, role);
        g_object_unref(child);
        if (found)
            return found;
    }
    return nullptr;
}

inline AtspiAccessible* accessibleNamed(qint64 pid, const QString& name, AtspiRole role = ATSPI_ROLE_CHECK_BOX)
{
    AtspiAccessible* app = accessibleApplication(pid);
    if (!app)
        return nullptr;
    int budget = 5000;
    AtspiAccessible* found = findNamed(app, name, 0, budget, role);
    g_object_unref(app);
    return found;
}

// What the accessibility bus shows of process `pid`, for a failure message.
inline QString accessibleApplications(qint64 pid)
{
    QStringList found;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    const int apps = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < apps; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (!app)
            continue;
        gchar* name = atspi_accessible_get_name(app, nullptr);
        found << QStringLiteral("%1 (pid %2, %3 children)")
                     .arg(QString::fromUtf8(name ? name : "?"))
                     .arg(atspi_accessible_get_process_id(app, nullptr))
                     .arg(atspi_accessible_get_child_count(app, nullptr));
        g_free(name);
        if (atspi_accessible_get_process_id(app, nullptr) == pid) {
            std::function<void(AtspiAccessible*, int)> walk = [&](AtspiAccessible* node, int depth) {
                gchar* role = atspi_accessible_get_role_name(node, nullptr);
                gchar* label = atspi_accessible_get_name(node, nullptr);
                found << QString(depth * 2, QLatin1Char(' ')) + QString::fromUtf8(role ? role : "?") + ":" +
                        QString::fromUtf8(label ? label : "");
                g_free(role);
                g_free(label);
                const int n = atspi_accessible_get_child_count(node, nullptr);
                for (int k = 0; k < n && depth < 12 && found.size() < 300; ++k)
                    if (AtspiAccessible* child = atspi_accessible_get_child_at_index(node, k, nullptr)) {
                        walk(child, depth + 1);
                        g_object_unref(child);
                    }
            };
            walk(app, 0);
        }
        g_object_unref(app);
    }
    g_object_unref(desktop);
    return QStringLiteral("looking for pid %1 among: ").arg(pid) + found.join(QStringLiteral("\n"));
}

// Presses the program's control named `name` as a screen reader would: a switch unless told.
inline bool pressNamed(qint64 pid, const QString& name, AtspiRole role = ATSPI_ROLE_CHECK_BOX)
{
    AtspiAccessible* control = nullptr;
    if (!waitUntil([&] { return (control = accessibleNamed(pid, name, role)) != nullptr; }, 10000))
        return false;
    AtspiAction* action = atspi_accessible_get_action_iface(control);
    const bool done = action && atspi_action_do_action(action, 0, nullptr);
    if (action)
        g_object_unref(action);
    g_object_unref(control);
    return done;
}

} // namespace zv::e2e
