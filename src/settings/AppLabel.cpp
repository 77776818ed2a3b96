#include "AppLabel.h"

#include "platform/ApplicationCatalog.h"
#include "uikit/UXLabel.h"
#include "uikit/UXSymbolLabel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>

namespace zv {

AppLabel::AppLabel(const QString& identifier, const std::optional<InstalledApplication>& application, QWidget* parent)
    : QWidget(parent)
    , m_identifier(identifier)
{
    setObjectName(QStringLiteral("appLabel"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const QIcon own = application ? icon(*application) : QIcon();
    m_ownIcon = !own.isNull();
    QLabel* picture = nullptr;
    if (m_ownIcon) {
        picture = new QLabel;
        picture->setPixmap(own.pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
    } else {
        picture = new UXSymbolLabel(QStringLiteral("app"), iconSize, &UXColors::secondaryText);
    }
    picture->setObjectName(QStringLiteral("appIcon"));
    picture->setFixedSize(iconSize, iconSize);
    row->addWidget(picture, 0, Qt::AlignVCenter);
    m_name = new UXLabel(application ? application->name : identifier, 13);
    m_name->setObjectName(QStringLiteral("appName"));
    row->addWidget(m_name, 0, Qt::AlignVCenter);
}

std::optional<InstalledApplication> AppLabel::find(const ApplicationCatalog& catalog, const QString& identifier)
{
    for (InstalledApplication& application : catalog.applications())
        if (application.identifier == identifier)
            return std::move(application);
    return std::nullopt;
}

QIcon AppLabel::icon(const InstalledApplication& application)
{
    if (application.icon.isEmpty())
        return {};
    if (QFileInfo(application.icon).isAbsolute())
        return QFileInfo::exists(application.icon) ? QIcon(application.icon) : QIcon();
    return QIcon::fromTheme(application.icon);
}

} // namespace zv
