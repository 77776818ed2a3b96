#pragma once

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
public:
    // The application's icon `size` points square: the window icon when the application set one, else the
    // braces on the accent.
    static QPixmap appIcon(int size, qreal devicePixelRatio = 2);
    // A small indeterminate progress indicator: the turning one of a check or a submission.
    static QProgressBar* busyIndicator();
    // Moves a window so that it is centred on the primary screen.
    static void centreOnScreen(QWidget* window);
    // `pattern` with each "%@" replaced by the next of `values`, in order; a value is never searched again.
    static QString fill(const QString& pattern, const QStringList& values);
    static QString tr(const char* text, const char* comment = nullptr);
};

} // namespace zv
