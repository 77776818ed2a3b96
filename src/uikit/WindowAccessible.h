#pragma once

namespace zv {

// What assistive technologies see of a top-level window made of a plain widget (the kit's windows, the floating
// panels): a frame, or a dialog for a dialog window, as the desktop's own windows are. Qt presents such a widget as
// a client area, which a screen reader announces as a "filler" and not as a window it can name and move between.
namespace WindowAccessible {

// Serves plain top-level widgets from now on. Needs the QApplication, whose own factories are asked after this one.
void install();

} // namespace WindowAccessible

} // namespace zv
