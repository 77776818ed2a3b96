#include "UpdateAlertDialogs.h"

namespace zv {

void UpdateAlertDialogs::show(const UpdateAlert& alert, std::function<void(UpdateAlert::Button)> answered)
{
    auto* dialog = new UpdateAlertDialog(alert);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    QObject::connect(dialog, &QMessageBox::finished, dialog, [dialog, answered = std::move(answered)] {
        if (answered)
            answered(dialog->chosen());
    });
    m_current = dialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace zv
