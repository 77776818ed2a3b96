#include "QtDialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

namespace {

QWidget* windowOf(QWidget* widget)
{
    return widget ? widget->window() : nullptr;
}

void setPlainTexts(QMessageBox& box, const QString& message, const QString& informativeText)
{
    // Messages can name snippets and groups: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.setInformativeText(informativeText);
}

std::optional<QString> chosen(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace

bool QtDialogs::confirm(QWidget* parent, const Confirmation& confirmation)
{
    QMessageBox box(windowOf(parent));
    setPlainTexts(box, confirmation.message, confirmation.informativeText);
    QPushButton* confirm = box.addButton(
        confirmation.confirmTitle, confirmation.destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    box.addButton(confirmation.cancelTitle, QMessageBox::RejectRole);
    box.setDefaultButton(confirm);
    box.exec();
    return box.clickedButton() == confirm;
}

void QtDialogs::inform(QWidget* parent, const QString& message, const QString& informativeText)
{
    QMessageBox box(windowOf(parent));
    setPlainTexts(box, message, informativeText);
    box.addButton(QMessageBox::Ok);
    box.exec();
}

std::optional<QString> QtDialogs::askText(QWidget* parent, const TextRequest& request)
{
    QDialog dialog(windowOf(parent));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(request.message, &dialog);
    label->setTextFormat(Qt::PlainText);
    auto* field = new QLineEdit(request.initialText, &dialog);
    field->setPlaceholderText(request.placeholder);
    field->setMinimumWidth(300);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(request.confirmTitle, QDialogButtonBox::AcceptRole);
    buttons->addButton(request.cancelTitle, QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(field);
    layout->addWidget(buttons);
    field->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return field->text();
}

std::optional<QString> QtDialogs::chooseFileToOpen(QWidget* parent, const QString& message,
                                                   const QStringList& nameFilters)
{
    QFileDialog dialog(windowOf(parent), message);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(nameFilters);
    return chosen(dialog);
}

std::optional<QString> QtDialogs::chooseFileToSave(QWidget* parent, const QString& message, const QString& proposedName,
                                                   const QStringList& nameFilters)
{
    QFileDialog dialog(windowOf(parent), message);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(nameFilters);
    dialog.setDefaultSuffix(QStringLiteral("json"));
    dialog.selectFile(proposedName);
    return chosen(dialog);
}

std::optional<QString> QtDialogs::chooseFolder(QWidget* parent, const FolderRequest& request)
{
    QFileDialog dialog(windowOf(parent), request.message);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, request.prompt);
    if (request.startDirectory)
        dialog.setDirectory(*request.startDirectory);
    return chosen(dialog);
}

} // namespace zv
