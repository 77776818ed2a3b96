#pragma once

#include "SearchPanelPlacement.h"
#include "expansion/CaretSpace.h"

#include <QObject>
#include <QPoint>
#include <QRectF>
#include <QSize>

#include <functional>
#include <optional>

namespace zv {

class AccessibilityQueries;

// Where a floating panel opens on this desktop: below the text caret of the focused application, found through
// the accessibility queries, else near the mouse pointer. Converts between the desktop's coordinates (y down,
// origin at the top left of the primary screen) and the y-up coordinates of the placement rules.
namespace PanelAnchor {

// The caret (or selection) rectangle of the focused text element in logical desktop coordinates: the focused
// element, its selected range unchanged, the bounds of that range, taken through `space` (noted when the asking
// began, while the window typed into still had the keyboard). `done` runs on the main thread, not once `receiver`
// is gone, with nothing when any step fails or the rectangle lies outside the focused window.
void locateCaret(AccessibilityQueries& queries, const CaretSpace& space, QObject* receiver,
                 std::function<void(std::optional<QRectF>)> done);

// The top-left corner (desktop coordinates) of a panel of `size`: the placement rules over `screens` (their
// frames and available areas in desktop coordinates, in the desktop's order), anchored at `caret` or, without
// one, at `mouse`. `primaryHeight` is the height of the first screen, about which y is flipped.
QPoint topLeft(const QList<SearchPanelPlacement::Screen>& screens, QSize size, const std::optional<QRectF>& caret,
               QPointF mouse);

// The same for this desktop's screens and pointer.
QPoint topLeftOnDesktop(QSize size, const std::optional<QRectF>& caret);

// The top-left corner of a panel of `size` in the middle of `screen`'s available area.
QPoint centred(const QRect& screen, QSize size);
// The same on the screen in use: the one under the pointer, else the primary screen.
QPoint centredOnDesktop(QSize size);

} // namespace PanelAnchor

} // namespace zv
