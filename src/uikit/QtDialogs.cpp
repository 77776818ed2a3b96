#include "QtDialogs.h"

#include "UXAlert.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

namespace {

QWidget* windowOf(QWidget* widget)
{
    return widget ? widget->window() : nullptr;
}

// The chooser of Qt's own widgets has no place for a message: it goes in a line under the buttons. A chooser of
// the desktop shows only the title.
void addMessage(QFileDialog& dialog, const QString& message)
{
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid || message.isEmpty())
        return;
    auto* label = new QLabel(message, &dialog);
    label->setObjectName(QStringLiteral("chooserMessage"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
}

// How the portal names the window a chooser belongs to.
QString portalWindowName(QWidget* parent)
{
    QWidget* window = windowOf(parent);
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return QStringLiteral("x11:") + QString::number(window->winId(), 16);
}

} // namespace

QtDialogs::QtDialogs(FileChooser* desktopChooser)
    : m_desktopChooser(desktopChooser)
{ }

std::optional<std::optional<QString>> QtDialogs::chooseOnDesktop(QWidget* parent, FileChoice choice)
{
    if (!m_desktopChooser || !m_desktopChooser->isAvailable())
        return std::nullopt;
    choice.currentFolder = startFolder();
    const FileChooserAnswer answer = m_desktopChooser->choose(choice, portalWindowName(parent));
    switch (answer.outcome) {
    case FileChooserAnswer::Outcome::Chosen:
        m_lastFolder = QFileInfo(answer.path).absolutePath();
        return std::optional<QString>(answer.path);
    case FileChooserAnswer::Outcome::Cancelled:
        return std::optional<QString>();
    case FileChooserAnswer::Outcome::Failed:
        break;
    }
    return std::nullopt;
}

bool QtDialogs::confirm(QWidget* parent, const Confirmation& confirmation)
{
    UXAlert box(confirmation.message, confirmation.informativeText, windowOf(parent));
    QPushButton* confirm = confirmation.destructive ? box.addDestructiveButton(confirmation.confirmTitle)
                                                    : box.addButton(confirmation.confirmTitle, QMessageBox::AcceptRole);
    box.addButton(confirmation.cancelTitle, QMessageBox::RejectRole);
    box.setDefaultButton(confirm);
    box.exec();
    return box.clickedButton() == confirm;
}

void QtDialogs::inform(QWidget* parent, const QString& message, const QString& informativeText)
{
    UXAlert box(message, informativeText, windowOf(parent));
    box.addOkButton();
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
    UXAlert::orderButtonsAsTheDesktop(*buttons);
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

QString QtDialogs::startFolder() const
{
    return m_lastFolder.isEmpty() ? QDir::homePath() : m_lastFolder;
}

std::optional<QString> QtDialogs::choose(QFileDialog& dialog, const QString& message)
{
    addMessage(dialog, message);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().first();
    m_lastFolder = dialog.fileMode() == QFileDialog::Directory ? path : QFileInfo(path).absolutePath();
    return path;
}

std::optional<QString> QtDialogs::chooseFileToOpen(QWidget* parent, const FileRequest& request)
{
    // The desktop's chooser shows no message: the title is all it has to say what to choose.
    if (auto chosen = chooseOnDesktop(parent, {FileChoice::Kind::Open, request.title, {}, request.nameFilters, {}, {}}))
        return *chosen;
    QFileDialog dialog(windowOf(parent), request.title, startFolder());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(request.nameFilters);
    return choose(dialog, request.message);
}

std::optional<QString> QtDialogs::chooseFileToSave(QWidget* parent, const FileRequest& request)
{
    if (auto chosen = chooseOnDesktop(
            parent, {FileChoice::Kind::Save, request.title, {}, request.nameFilters, {}, request.proposedName}))
        return *chosen;
    QFileDialog dialog(windowOf(parent), request.title, startFolder());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(request.nameFilters);
    dialog.setDefaultSuffix(QStringLiteral("json"));
    dialog.selectFile(request.proposedName);
    return choose(dialog, request.message);
}

std::optional<QString> QtDialogs::chooseFolder(QWidget* parent, const FolderRequest& request)
{
    QFileDialog dialog(windowOf(parent), request.title, request.startDirectory.value_or(startFolder()));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, request.prompt);
    return choose(dialog, request.message);
}

} // namespace zv
