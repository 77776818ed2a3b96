#include "platform/wayland/DataControlProtocol.h"

#include <wayland-client-protocol.h>

namespace zv::data_control {

namespace {

// One protocol name's four interfaces. Signatures: n new object, o object, ? may be null, s text, h file
// descriptor; a leading number is the version that brought the message.
#define ZV_DATA_CONTROL_TABLES(ns, prefix, managerVersion, deviceVersion, since2)                                      \
    namespace ns {                                                                                                     \
    extern const wl_interface manager, device, source, offer;                                                          \
    const wl_interface* sourceType[] = {&source};                                                                      \
    const wl_interface* deviceAndSeatTypes[] = {&device, &wl_seat_interface};                                          \
    const wl_interface* offerType[] = {&offer};                                                                        \
    const wl_interface* noTypes[] = {nullptr, nullptr};                                                                \
    const wl_message managerRequests[] = {                                                                             \
        {"create_data_source", "n", sourceType},                                                                       \
        {"get_data_device", "no", deviceAndSeatTypes},                                                                 \
        {"destroy", "", noTypes},                                                                                      \
    };                                                                                                                 \
    const wl_message deviceRequests[] = {                                                                              \
        {"set_selection", "?o", sourceType},                                                                           \
        {"destroy", "", noTypes},                                                                                      \
        {"set_primary_selection", since2 "?o", sourceType},                                                            \
    };                                                                                                                 \
    const wl_message deviceEvents[] = {                                                                                \
        {"data_offer", "n", offerType},                                                                                \
        {"selection", "?o", offerType},                                                                                \
        {"finished", "", noTypes},                                                                                     \
        {"primary_selection", since2 "?o", offerType},                                                                 \
    };                                                                                                                 \
    const wl_message sourceRequests[] = {{"offer", "s", noTypes}, {"destroy", "", noTypes}};                           \
    const wl_message sourceEvents[] = {{"send", "sh", noTypes}, {"cancelled", "", noTypes}};                           \
    const wl_message offerRequests[] = {{"receive", "sh", noTypes}, {"destroy", "", noTypes}};                         \
    const wl_message offerEvents[] = {{"offer", "s", noTypes}};                                                        \
    const wl_interface manager = {prefix "_manager_v1", managerVersion, 3, managerRequests, 0, nullptr};               \
    const wl_interface device = {prefix "_device_v1", deviceVersion, 3, deviceRequests, 4, deviceEvents};              \
    const wl_interface source = {prefix "_source_v1", 1, 2, sourceRequests, 2, sourceEvents};                          \
    const wl_interface offer = {prefix "_offer_v1", 1, 2, offerRequests, 1, offerEvents};                              \
    }

ZV_DATA_CONTROL_TABLES(ext_tables, "ext_data_control", 1, 1, "")
ZV_DATA_CONTROL_TABLES(wlr_tables, "zwlr_data_control", 2, 2, "2")

#undef ZV_DATA_CONTROL_TABLES

} // namespace

const Interfaces& ext()
{
    static const Interfaces interfaces {&ext_tables::manager, &ext_tables::device, &ext_tables::source,
                                        &ext_tables::offer};
    return interfaces;
}

const Interfaces& wlr()
{
    static const Interfaces interfaces {&wlr_tables::manager, &wlr_tables::device, &wlr_tables::source,
                                        &wlr_tables::offer};
    return interfaces;
}

} // namespace zv::data_control
