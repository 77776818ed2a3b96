#include "WaylandWorkspace.h"

#include "ForeignToplevels.h"

namespace zv {

WaylandWorkspace::WaylandWorkspace(ForeignToplevels& toplevels, Workspace& x11, QString ownAppId, qint64 ownPid,
                                   ClassOfAppId classOf, QObject* parent)
    : m_toplevels(toplevels)
    , m_x11(x11)
    , m_ownAppId(std::move(ownAppId))
    , m_ownPid(ownPid)
    , m_classOf(std::move(classOf))
{
    setParent(parent);
    connect(&m_toplevels, &ForeignToplevels::activeChanged, this, [this] {
        // Looked up as the window comes to the front rather than at its first key, which must be answered at once.
        if (const std::optional<QString> appId = m_toplevels.activeAppId())
            this->classOf(*appId);
        Q_EMIT frontApplicationChanged();
    });
    connect(&m_x11, &Workspace::frontApplicationChanged, this, [this] {
        if (!knowsWaylandWindows())
            Q_EMIT frontApplicationChanged();
    });
}

bool WaylandWorkspace::knowsWaylandWindows() const
{
    return m_toplevels.isAvailable();
}

std::optional<RunningApplication> WaylandWorkspace::frontApplication() const
{
    if (!knowsWaylandWindows())
        return m_x11.frontApplication();
    const std::optional<QString> appId = m_toplevels.activeAppId();
    if (!appId)
        return std::nullopt;
    return applicationOf(*appId, classOf(*appId), m_ownAppId, m_ownPid);
}

void WaylandWorkspace::revealFile(const QString& path)
{
    m_x11.revealFile(path);
}

RunningApplication WaylandWorkspace::applicationOf(const QString& appId, const QString& className,
                                                   const QString& ownAppId, qint64 ownPid)
{
    RunningApplication application;
    application.pid = appId.compare(ownAppId, Qt::CaseInsensitive) == 0 ? ownPid : 0;
    application.identifier = appId;
    application.applicationId = appId;
    if (!className.isEmpty())
        application.instance = className;
    return application;
}

// Asked with every key: the installed entries are read once per application id.
QString WaylandWorkspace::classOf(const QString& appId) const
{
    if (!m_classOf)
        return {};
    const auto known = m_classes.constFind(appId);
    if (known != m_classes.constEnd())
        return *known;
    const QString className = m_classOf(appId);
    m_classes.insert(appId, className);
    return className;
}

} // namespace zv
