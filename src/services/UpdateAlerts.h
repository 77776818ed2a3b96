#pragma once

#include "UpdateAlert.h"

#include <functional>

namespace zv {

// Shows the updates' alerts, application-modal; the windowing layer implements it. `answered` runs once, on the
// main thread, with the button that closed the alert.
class UpdateAlerts
{
public:
    virtual ~UpdateAlerts() = default;
    virtual void show(const UpdateAlert& alert, std::function<void(UpdateAlert::Button)> answered) = 0;
};

} // namespace zv
