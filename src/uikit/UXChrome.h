#pragma once

namespace zv {

// Whether the shell fills a window with a transparent title bar or a container without one; decides the
// sidebar's top inset and the header's height.
enum class UXChrome { Window, Panel };

} // namespace zv
