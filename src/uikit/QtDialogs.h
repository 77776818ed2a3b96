#pragma once

#include "Dialogs.h"

class QFileDialog;

namespace zv {

// The dialogs as the program shows them: the kit's alerts, a text field dialog and QFileDialog, modal to their
// window. The choosers remember the folder of the last choice, so that the next one starts there.
class QtDialogs final : public Dialogs
{
public:
    bool confirm(QWidget* parent, const Confirmation& confirmation) override;
    void inform(QWidget* parent, const QString& message, const QString& informativeText) override;
    std::optional<QString> askText(QWidget* parent, const TextRequest& request) override;
    std::optional<QString> chooseFileToOpen(QWidget* parent, const FileRequest& request) override;
    std::optional<QString> chooseFileToSave(QWidget* parent, const FileRequest& request) override;
    std::optional<QString> chooseFolder(QWidget* parent, const FolderRequest& request) override;

private:
    QString startFolder() const;
    std::optional<QString> choose(QFileDialog& dialog, const QString& message);

    QString m_lastFolder;
};

} // namespace zv
