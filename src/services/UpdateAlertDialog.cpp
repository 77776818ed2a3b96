#include "UpdateAlertDialog.h"

#include "ServiceViews.h"

#include <QLabel>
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
    : QMessageBox(parent)
    , m_alert(alert)
{
    setObjectName(QStringLiteral("updateAlert"));
    setWindowTitle(QStringLiteral("Lumeno Zivadari"));
    setTextFormat(Qt::PlainText);
    setText(alert.message);
    setInformativeText(alert.informative);
    if (alert.style == UpdateAlert::Style::Critical)
        setIcon(QMessageBox::Warning);
    else
        setIconPixmap(ServiceViews::appIcon(64));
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
    emphasiseMessage();
}

// The message reads as the alert's title, bold over the informative text, which gets room to run in a few lines.
void UpdateAlertDialog::emphasiseMessage()
{
    if (auto* message = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = message->font();
        bold.setBold(true);
        message->setFont(bold);
    }
    if (auto* informative = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setMinimumWidth(informativeWidth);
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

QAbstractButton* UpdateAlertDialog::buttonFor(UpdateAlert::Button button) const
{
    const qsizetype i = m_alert.buttons.indexOf(button);
    return i < 0 ? nullptr : m_buttons[i];
}

} // namespace zv
