#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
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
class Workspace
{
public:
    using ObserverId = quint64; // 0 is never a valid id

    virtual ~Workspace() = default;

    virtual std::optional<RunningApplication> frontApplication() const = 0;
    // `handler` runs on the main thread each time another application comes to the front.
    virtual ObserverId addActivationObserver(std::function<void()> handler) = 0;
    virtual void removeActivationObserver(ObserverId id) = 0;
    // Shows the file at `path` selected in the desktop's file manager, whether or not it exists yet (the folder
    // opens when no file manager can select it).
    virtual void revealFile(const QString& path) = 0;
};

} // namespace zv
