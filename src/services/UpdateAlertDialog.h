#pragma once

#include "UpdateAlert.h"

#include "uikit/UXAlert.h"

#include <optional>

namespace zv {

// One alert of the updates as a dialog in the kit's alert look: the warning sign for a critical update, the
// buttons in the alert's order with the first as the default (Return) and "Later" or "Cancel" answering Escape.
class UpdateAlertDialog : public UXAlert
{
    Q_OBJECT
public:
    explicit UpdateAlertDialog(const UpdateAlert& alert, QWidget* parent = nullptr);

    const UpdateAlert& alert() const { return m_alert; }
    // The alert's button that `button` stands for.
    std::optional<UpdateAlert::Button> answer(const QAbstractButton* button) const;
    // The answer once the dialog has closed: the button clicked, else (closed by the window manager) the one
    // that Escape presses.
    UpdateAlert::Button chosen() const;

private:
    UpdateAlert m_alert;
    QList<QAbstractButton*> m_buttons;
};

} // namespace zv
