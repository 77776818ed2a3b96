#pragma once

#include <QCoreApplication>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QProgressBar;
class QWidget;

namespace zv {

// What the windows and sections of the updates, the installation count and the review share: the translation
// context of their texts and a few small pieces.
class ServiceViews
{
    Q_DECLARE_TR_FUNCTIONS(ServiceViews)

public:
    // A small indeterminate progress indicator: the turning one of a check or a submission.
    static QProgressBar* busyIndicator();
    // Moves a window so that it is centred on the primary screen.
    static void centreOnScreen(QWidget* window);
};

} // namespace zv
