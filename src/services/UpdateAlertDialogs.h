#pragma once

#include "UpdateAlertDialog.h"
#include "UpdateAlerts.h"

#include <QPointer>

namespace zv {

// The updates' alerts as application-modal dialogs. Each alert is its own dialog, shown without blocking the
// event loop; its answer arrives when the user closes it (closing it another way answers as Escape would).
class UpdateAlertDialogs final : public UpdateAlerts
{
public:
    void show(const UpdateAlert& alert, std::function<void(UpdateAlert::Button)> answered) override;

    // The dialog of the alert shown last while it is open; for tests.
    UpdateAlertDialog* current() const { return m_current.data(); }

private:
    QPointer<UpdateAlertDialog> m_current;
};

} // namespace zv
