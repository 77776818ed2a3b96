#pragma once

#include <QCoreApplication>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QProgressBar;
class QWidget;

namespace zv {

// What the windows and sections of the updates, the installation count and the review share: the application's
// icon and the translation context of their texts.
class ServiceViews
{
    Q_DECLARE_TR_FUNCTIONS(ServiceViews)

public:
    // The application's icon `size` points square: the window icon when the application set one, else the
    // braces on the accent.
    static QPixmap appIcon(int size, qreal devicePixelRatio = 2);
    // A small indeterminate progress indicator: the turning one of a check or a submission.
    static QProgressBar* busyIndicator();
    // Moves a window so that it is centred on the primary screen.
    static void centreOnScreen(QWidget* window);
};

} // namespace zv
