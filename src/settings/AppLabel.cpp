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
{
    setObjectName(QStringLiteral("appLabel"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const QIcon own = application ? icon(*application) : QIcon();
    QLabel* picture = nullptr;
    if (!own.isNull()) {
        picture = new QLabel;
        picture->setPixmap(own.pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
    } else {
        picture = new UXSymbolLabel(QStringLiteral("app"), iconSize, &UXColors::secondaryText);
    }
    picture->setObjectName(QStringLiteral("appIcon"));
    picture->setFixedSize(iconSize, iconSize);
    row->addWidget(picture, 0, Qt::AlignVCenter);
    auto* name = new UXLabel(application ? application->name : identifier, 13);
    name->setObjectName(QStringLiteral("appName"));
    row->addWidget(name, 0, Qt::AlignVCenter);
}

std::optional<InstalledApplication> AppLabel::find(const ApplicationCatalog& catalog, const QString& identifier)
{
    for (InstalledApplication& application : catalog.applications())
        if (application.identifier.compare(identifier, Qt::CaseInsensitive) == 0)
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
