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

    // Whether a list of identifiers names it, by either of the two.
    bool isNamedIn(const QStringList& identifiers) const
    {
        return (identifier && identifiers.contains(*identifier)) ||
            (applicationId && identifiers.contains(*applicationId));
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
