#pragma once

// sway's view of its windows, through its IPC (swaymsg).

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace zv::e2e {

inline QJsonObject swayWindowTree()
{
    QProcess swaymsg;
    swaymsg.start("swaymsg", {"-t", "get_tree", "-r"});
    if (!swaymsg.waitForFinished(5000))
        return {};
    return QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object();
}

// Whether a window of process `pid` is in the tree; with `focused`, whether it has the keyboard.
inline bool swayHasWindow(const QJsonObject& node, qint64 pid, bool focused)
{
    if (node.value("pid").toInteger() == pid && (!focused || node.value("focused").toBool()))
        return true;
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(children).toArray())
            if (swayHasWindow(child.toObject(), pid, focused))
                return true;
    return false;
}

// Whether a window titled `title` is in the tree; with `focused`, whether it has the keyboard.
inline bool swayHasTitledWindow(const QJsonObject& node, const QString& title, bool focused)
{
    if (node.value("name").toString() == title && (!focused || node.value("focused").toBool()))
        return true;
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(children).toArray())
            if (swayHasTitledWindow(child.toObject(), title, focused))
                return true;
    return false;
}

} // namespace zv::e2e
