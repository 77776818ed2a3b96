#pragma once

#include "Dialogs.h"
#include "platform/FileChooser.h"

class QFileDialog;

namespace zv {

// The dialogs as the program shows them: the kit's alerts, a text field dialog and the file choosers, modal to their
// window. A file is chosen with the desktop's chooser where one answers (it has the user's bookmarks, recent files
// and places), else with QFileDialog. The choosers remember the folder of the last choice, so that the next one
// starts there.
class QtDialogs final : public Dialogs
{
public:
    // `desktopChooser` may be null: QFileDialog alone.
    explicit QtDialogs(FileChooser* desktopChooser = nullptr);

    bool confirm(QWidget* parent, const Confirmation& confirmation) override;
    void inform(QWidget* parent, const QString& message, const QString& informativeText) override;
    std::optional<QString> askText(QWidget* parent, const TextRequest& request) override;
    std::optional<QString> chooseFileToOpen(QWidget* parent, const FileRequest& request) override;
    std::optional<QString> chooseFileToSave(QWidget* parent, const FileRequest& request) override;
    std::optional<QString> chooseFolder(QWidget* parent, const FolderRequest& request) override;

private:
    QString startFolder() const;
    std::optional<QString> choose(QFileDialog& dialog, const QString& message);
    // The desktop's chooser; nothing when it did not answer (none, or it failed), and then QFileDialog asks.
    std::optional<std::optional<QString>> chooseOnDesktop(QWidget* parent, FileChoice choice);

    FileChooser* m_desktopChooser;

    QString m_lastFolder;
};

} // namespace zv
