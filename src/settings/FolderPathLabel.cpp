#include "FolderPathLabel.h"

#include <QDir>
#include <QFontMetricsF>

namespace zv {

FolderPathLabel::FolderPathLabel(QWidget* parent)
    : UXLabel({}, 13, QFont::Normal, &UXColors::secondaryText, parent)
{
    setObjectName(QStringLiteral("folderPath"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMaximumWidth(maximumWidth);
    setWordWrap(false);
}

void FolderPathLabel::setPath(const QString& path)
{
    const QString shown = abbreviatingHome(path, QDir::homePath());
    setToolTip(QDir::toNativeSeparators(path));
    setText(QFontMetricsF(font()).elidedText(shown, Qt::ElideMiddle, maximumWidth));
}

QString FolderPathLabel::abbreviatingHome(const QString& path, const QString& home)
{
    const QString clean = QDir::cleanPath(path);
    const QString cleanHome = QDir::cleanPath(home);
    if (path.isEmpty() || cleanHome.isEmpty() || cleanHome == QStringLiteral("/"))
        return path.isEmpty() ? QString() : clean;
    if (clean == cleanHome)
        return QStringLiteral("~");
    if (clean.startsWith(cleanHome + QLatin1Char('/')))
        return QStringLiteral("~") + clean.mid(cleanHome.size());
    return clean;
}

} // namespace zv
