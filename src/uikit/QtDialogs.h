#pragma once

#include "Dialogs.h"

namespace zv {

// The dialogs as the program shows them: QMessageBox, QInputDialog and QFileDialog, modal to their window.
class QtDialogs final : public Dialogs
{
public:
    bool confirm(QWidget* parent, const Confirmation& confirmation) override;
    void inform(QWidget* parent, const QString& message, const QString& informativeText) override;
    std::optional<QString> askText(QWidget* parent, const TextRequest& request) override;
    std::optional<QString> chooseFileToOpen(QWidget* parent, const QString& message,
                                            const QStringList& nameFilters) override;
    std::optional<QString> chooseFileToSave(QWidget* parent, const QString& message, const QString& proposedName,
                                            const QStringList& nameFilters) override;
    std::optional<QString> chooseFolder(QWidget* parent, const FolderRequest& request) override;
};

} // namespace zv
