#include "platform/x11/X11Property.h"

#include <cstdlib>

namespace zv::x11 {

std::optional<uint32_t> readProperty32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                       xcb_atom_t type)
{
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 1), &error);
    std::optional<uint32_t> value;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        value = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    free(reply);
    free(error);
    return value;
}

std::optional<QByteArray> readProperty8(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                        xcb_atom_t type, uint32_t maxLength)
{
    xcb_generic_error_t* error = nullptr;
    // The length is counted in 32-bit units.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, (maxLength + 3) / 4), &error);
    std::optional<QByteArray> value;
    if (reply && reply->format == 8)
        value =
            QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    free(reply);
    free(error);
    return value;
}

} // namespace zv::x11
