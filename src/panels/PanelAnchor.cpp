#include "PanelAnchor.h"

#include "expansion/CaretLocator.h"
#include "platform/AccessibilityQueries.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace zv::PanelAnchor {

namespace {

std::optional<QRectF> caretRect(AccessibilityQueries& queries, const CaretSpace& space)
{
    const AccessibleElementRef element = CaretLocator::focusedElement(queries);
    if (!element)
        return std::nullopt;
    const std::optional<TextRange> range = CaretLocator::selectedTextRange(queries, element);
    if (!range)
        return std::nullopt;
    const std::optional<QRectF> bounds = CaretLocator::boundsForRange(queries, element, range->location, range->length);
    if (!bounds)
        return std::nullopt;
    return space.toDesktop(*bounds, space.sourceScale(queries.windowBounds(element)));
}

} // namespace

void locateCaret(AccessibilityQueries& queries, const CaretSpace& space, QObject* receiver,
                 std::function<void(std::optional<QRectF>)> done)
{
    QPointer<QObject> target(receiver);
    queries.perform([&queries, space, target, done = std::move(done)]() mutable {
        const std::optional<QRectF> caret = caretRect(queries, space);
        // The receiver is checked on the main thread, where it may be deleted; the application outlives the worker.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, done = std::move(done), caret]() {
                if (target)
                    done(caret);
            },
            Qt::QueuedConnection);
    });
}

QPoint topLeft(const QList<SearchPanelPlacement::Screen>& screens, QSize size, const std::optional<QRectF>& caret,
               QPointF mouse)
{
    using namespace SearchPanelPlacement;
    // The rules flip about the primary screen; without screens the fallback bounds play its part.
    const double primaryHeight = screens.isEmpty() ? fallbackBounds.height() : screens.front().frame.height();
    QList<Screen> flippedScreens;
    for (const Screen& s : screens)
        flippedScreens.append({flipped(s.frame, primaryHeight), flipped(s.visible, primaryHeight)});
    const QRectF anchor =
        caret ? flipped(*caret, primaryHeight) : mouseAnchor(QPointF(mouse.x(), primaryHeight - mouse.y()));
    const QPointF bottomLeft = origin(flippedScreens, QSizeF(size), anchor);
    const QRectF frame = flipped(QRectF(bottomLeft, QSizeF(size)), primaryHeight);
    return frame.topLeft().toPoint();
}

QPoint topLeftOnDesktop(QSize size, const std::optional<QRectF>& caret)
{
    QList<SearchPanelPlacement::Screen> screens;
    QList<QScreen*> all = QGuiApplication::screens();
    // The primary screen first: the flip is about its height, as the rules expect.
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        all.removeOne(primary);
        all.prepend(primary);
    }
    for (const QScreen* screen : all)
        screens.append({QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
    return topLeft(screens, size, caret, QCursor::pos());
}

QPoint centred(const QRect& screen, QSize size)
{
    return {screen.x() + (screen.width() - size.width()) / 2, screen.y() + (screen.height() - size.height()) / 2};
}

QPoint centredOnDesktop(QSize size)
{
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return centred(screen ? screen->availableGeometry() : SearchPanelPlacement::fallbackBounds.toRect(), size);
}

} // namespace zv::PanelAnchor
