#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace zv {

// An alert that asks before something happens: the first button confirms, the second cancels.
struct Confirmation
{
    QString message;
    QString informativeText; // empty: none
    QString confirmTitle;
    QString cancelTitle;
    bool destructive = false;
};

// A question with one line of text to answer (the link address, say).
struct TextRequest
{
    QString message;
    QString placeholder;
    QString initialText;
    QString confirmTitle;
    QString cancelTitle;
};

// A file to choose. The title is the chooser's window title, kept short so that a title bar shows it whole; the
// message says what to choose, under the file list where the chooser can show one.
struct FileRequest
{
    QString title;
    QString message;
    QStringList nameFilters; // Qt's ("JSON (*.json)")
    QString proposedName; // the name offered when saving
};

// A folder to choose: as a file, with the chooser's accept button and where it opens (when none, the folder of the
// last choice, else the home folder).
struct FolderRequest
{
    QString title;
    QString message;
    QString prompt;
    std::optional<QString> startDirectory;
};

// The alerts and file choosers of the snippet editor. The program shows Qt's dialogs; tests answer from a
// script. `parent` is the window the dialog belongs to, or none for an application-modal one.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // True when the user chose the first button.
    virtual bool confirm(QWidget* parent, const Confirmation& confirmation) = 0;
    // An alert with one button.
    virtual void inform(QWidget* parent, const QString& message, const QString& informativeText) = 0;
    virtual std::optional<QString> askText(QWidget* parent, const TextRequest& request) = 0;
    // The chosen file, or none when cancelled. The chooser opens in the folder of the last choice, else the home
    // folder.
    virtual std::optional<QString> chooseFileToOpen(QWidget* parent, const FileRequest& request) = 0;
    virtual std::optional<QString> chooseFileToSave(QWidget* parent, const FileRequest& request) = 0;
    // The chosen folder (one, which the dialog may also create), or none when cancelled.
    virtual std::optional<QString> chooseFolder(QWidget* parent, const FolderRequest& request) = 0;
};

} // namespace zv
