#include "UpdateAlertDialog.h"

#include <QPushButton>

namespace zv {

namespace {

bool answersEscape(UpdateAlert::Button button)
{
    return button == UpdateAlert::Button::Later || button == UpdateAlert::Button::Cancel ||
        button == UpdateAlert::Button::Ok;
}

} // namespace

UpdateAlertDialog::UpdateAlertDialog(const UpdateAlert& alert, QWidget* parent)
    : UXAlert(alert.message, alert.informative, parent,
              alert.style == UpdateAlert::Style::Critical ? Sign::Warning : Sign::Application)
    , m_alert(alert)
{
    setObjectName(QStringLiteral("updateAlert"));
    for (const UpdateAlert::Button b : alert.buttons) {
        // The roles only order the buttons; ours keep the alert's order, left to right.
        QPushButton* button = addButton(UpdateAlert::title(b), QMessageBox::ActionRole);
        button->setObjectName(QStringLiteral("alertButton%1").arg(int(b)));
        m_buttons.append(button);
        if (answersEscape(b))
            setEscapeButton(button);
    }
    if (!m_buttons.isEmpty())
        setDefaultButton(static_cast<QPushButton*>(m_buttons.front()));
}

std::optional<UpdateAlert::Button> UpdateAlertDialog::answer(const QAbstractButton* button) const
{
    const qsizetype i = m_buttons.indexOf(button);
    if (i < 0)
        return std::nullopt;
    return m_alert.buttons[i];
}

UpdateAlert::Button UpdateAlertDialog::chosen() const
{
    if (const auto clicked = answer(clickedButton()))
        return *clicked;
    for (const UpdateAlert::Button b : m_alert.buttons) {
        if (answersEscape(b))
            return b;
    }
    return m_alert.buttons.isEmpty() ? UpdateAlert::Button::Ok : m_alert.buttons.back();
}

} // namespace zv
