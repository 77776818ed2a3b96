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

// A folder to choose: the dialog's message, its accept button and where it opens (its own default place when none).
struct FolderRequest
{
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
    // The chosen file, or none when cancelled. `nameFilters` are Qt's ("JSON (*.json)").
    virtual std::optional<QString> chooseFileToOpen(QWidget* parent, const QString& message,
                                                    const QStringList& nameFilters) = 0;
    virtual std::optional<QString> chooseFileToSave(QWidget* parent, const QString& message,
                                                    const QString& proposedName, const QStringList& nameFilters) = 0;
    // The chosen folder (one, which the dialog may also create), or none when cancelled.
    virtual std::optional<QString> chooseFolder(QWidget* parent, const FolderRequest& request) = 0;
};

} // namespace zv
