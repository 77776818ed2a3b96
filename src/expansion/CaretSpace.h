#pragma once

#include "platform/WindowFocus.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace zv {

// One of this program's screens: where it lies in device pixels, and how many device pixels make one of the
// logical pixels in which this program places its windows.
struct ScreenScale
{
    QRectF device;
    double ratio = 1;

    bool operator==(const ScreenScale&) const = default;
};

// Takes a rectangle that another application reports over accessibility to the logical coordinates in which this
// program places its windows. Toolkits answer in different pixels: GTK and Qt 6 in their own logical pixels (half the
// device pixels when they scale themselves to 2×), a program that does not scale itself (one on Qt 5) in device
// pixels, as some toolkits do at any scale. Which one an application uses shows in how it reports
// its focused window beside where the window system has that window; the rectangle is then taken to device pixels
// and, on the screen that holds it, to this program's logical pixels.
class CaretSpace
{
public:
    // The largest scale a toolkit applies to itself.
    static constexpr int MaxSourceScale = 4;

    // Device pixels as they are: one screen at 1×, no window known.
    CaretSpace() = default;
    // `focusedWindow`: where the window with the keyboard lies, device pixels; nothing when unknown (no window
    // system that tells), and then rectangles are taken as they are, without a check.
    CaretSpace(std::optional<QRectF> focusedWindow, QList<ScreenScale> screens);

    // The screens of this program and the window that has the keyboard now.
    static CaretSpace ofDesktop(const WindowFocus* focus);

    // Device pixels per reported pixel for the application that reports `reportedWindow` for its focused window:
    // the whole number nearest to their ratio of widths, 1 when the two do not tell (either unknown, or a ratio
    // that is no whole number: another window than the focused one).
    double sourceScale(const std::optional<QRectF>& reportedWindow) const;
    // `reported` in this program's logical coordinates, for an application of `sourceScale`; nothing when it does
    // not lie in the focused window, since then the application did not tell where its caret is.
    std::optional<QRectF> toDesktop(const QRectF& reported, double sourceScale) const;
    // A point of the same application, without the check.
    QPointF pointToDesktop(QPointF reported, double sourceScale) const;

    const std::optional<QRectF>& focusedWindow() const { return m_focusedWindow; }

private:
    // The screen that holds `device`, else the primary one.
    ScreenScale screenAt(QPointF device) const;
    // Qt keeps each screen's top-left corner in device pixels and scales what lies beyond it.
    static QPointF toLogical(const ScreenScale& screen, QPointF device);

    std::optional<QRectF> m_focusedWindow;
    QList<ScreenScale> m_screens;
};

} // namespace zv
