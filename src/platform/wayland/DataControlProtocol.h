#pragma once

#include <wayland-client-core.h>

namespace zv::data_control {

// The data-control protocol lets a client that has no window (a clipboard manager) follow and set the seat's
// selection. Compositors offer it under two names with the same messages: the standard `ext_data_control_v1`
// (newer compositors) and wlroots' `zwlr_data_control_v1` (sway, KDE's KWin). Debian 12 ships neither protocol
// description, so the message tables are written out here once, for both names.
struct Interfaces
{
    const wl_interface* manager;
    const wl_interface* device;
    const wl_interface* source;
    const wl_interface* offer;
};

const Interfaces& ext();
const Interfaces& wlr();

// Request opcodes, the same under both names.
namespace manager_request {
constexpr uint32_t createDataSource = 0;
constexpr uint32_t getDataDevice = 1;
constexpr uint32_t destroy = 2;
} // namespace manager_request
namespace device_request {
constexpr uint32_t setSelection = 0;
constexpr uint32_t destroy = 1;
} // namespace device_request
namespace source_request {
constexpr uint32_t offer = 0;
constexpr uint32_t destroy = 1;
} // namespace source_request
namespace offer_request {
constexpr uint32_t receive = 0;
constexpr uint32_t destroy = 1;
} // namespace offer_request

// The events, in the order of the listeners' function pointers.
struct DeviceListener
{
    void (*dataOffer)(void* data, wl_proxy* device, wl_proxy* offer);
    void (*selection)(void* data, wl_proxy* device, wl_proxy* offer);
    void (*finished)(void* data, wl_proxy* device);
    void (*primarySelection)(void* data, wl_proxy* device, wl_proxy* offer);
};
struct SourceListener
{
    void (*send)(void* data, wl_proxy* source, const char* mimeType, int32_t fd);
    void (*cancelled)(void* data, wl_proxy* source);
};
struct OfferListener
{
    void (*offer)(void* data, wl_proxy* offer, const char* mimeType);
};

} // namespace zv::data_control
