#pragma once

#include <QByteArray>
#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

namespace zv::x11 {

// The one 32-bit value of a window property (a window, a PID, a desktop number), or nothing when the window or the
// property is gone or holds another type or format. An error reply is taken here rather than left to the
// connection's event queue, where Xlib would hand it to its error handler.
std::optional<uint32_t> readProperty32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                       xcb_atom_t type);

// The bytes of a window property of 8-bit format (a UTF-8 text such as an application id), at most `maxLength`;
// nothing under the same conditions as above.
std::optional<QByteArray> readProperty8(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                        xcb_atom_t type, uint32_t maxLength = 1024);

} // namespace zv::x11
