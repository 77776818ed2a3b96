#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QPainter;
class QRectF;

namespace zv {

// What the foot of the shell's sidebar shows: a link with its icon and title, and a line with the application's
// small icon, name and version.
struct UXFooter
{
    using Measure = std::function<double(const QString& text, const QFont& font)>;

    QString linkTitle;
    QUrl linkUrl;
    // Draws the link's icon into a 16 × 16 rectangle in the given colour.
    std::function<void(QPainter&, const QRectF&, const QColor&)> linkIcon;
    QString appName;
    QString version;
    // The application's small icon for the dark (true) or light (false) appearance.
    std::function<QPixmap(bool dark)> appIcon;

    // The sidebar's width in points: the widest navigation row title (semibold 14), an attention dot's 13 points
    // for `extra` titles, the link title (12) and the app line (11) with their fixed margins, never below 200,
    // rounded up to a whole point.
    static int sidebarWidth(const QStringList& titles, const UXFooter& footer, const QStringList& extra = {},
                            const Measure& measure = {});
};

} // namespace zv
