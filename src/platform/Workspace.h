#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace zv {

struct RunningApplication
{
    qint64 pid = 0;
    std::optional<QString> identifier; // the application's identifier (on X11 the class of WM_CLASS)
    // The application id its toolkit announces (the reverse-domain id, "org.example.App"; a Flatpak's id), if any.
    std::optional<QString> applicationId;
    // On X11 the instance of WM_CLASS, mostly the program's name ("featherpad" beside the class "FeatherPad").
    std::optional<QString> instance = {};

    // Whether a list of identifiers names it, by any of the three, without case: a desktop entry names the window
    // class in its own spelling ("chromium" for "Chromium"), and the picker's guess from the program's name is
    // the instance.
    bool isNamedIn(const QStringList& identifiers) const
    {
        for (const std::optional<QString>& name : {identifier, applicationId, instance}) {
            if (name && identifiers.contains(*name, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

    bool operator==(const RunningApplication&) const = default;
};

// The user's desktop: which application is in front, and when another one comes to the front.
class Workspace : public QObject
{
    Q_OBJECT
public:
    virtual std::optional<RunningApplication> frontApplication() const = 0;
    // Shows the file at `path` selected in the desktop's file manager, whether or not it exists yet (the folder
    // opens when no file manager can select it).
    virtual void revealFile(const QString& path) = 0;

Q_SIGNALS:
    // On the main thread, each time another application comes to the front.
    void frontApplicationChanged();
};

} // namespace zv
