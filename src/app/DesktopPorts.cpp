#include "DesktopPorts.h"

#include "AppInfo.h"
#include "platform/SessionType.h"
#include "uikit/UXAlert.h"

#include <QCoreApplication>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

namespace zv {

namespace {

struct SettingsProgram
{
    const char* name;
    QStringList arguments;
};

bool isWaylandSession()
{
    return currentSessionType() == SessionType::Wayland;
}

void showMessage(const QString& text)
{
    UXAlert box(text, QString());
    box.addOkButton();
    box.exec();
}

SettingsSync::ExistingSettingsChoice askAboutExistingSettings(const SettingsSync::ExistingSettingsQuestion& question)
{
    UXAlert box(question.message, QString());
    QPushButton* folder = box.addButton(question.useFolderSettings, QMessageBox::AcceptRole);
    QPushButton* computer = box.addButton(question.useThisComputersSettings, QMessageBox::AcceptRole);
    box.addButton(question.cancel, QMessageBox::RejectRole);
    box.setDefaultButton(folder);
    box.exec();
    if (box.clickedButton() == folder)
        return SettingsSync::ExistingSettingsChoice::UseFolderSettings;
    if (box.clickedButton() == computer)
        return SettingsSync::ExistingSettingsChoice::UseThisComputersSettings;
    return SettingsSync::ExistingSettingsChoice::Cancel;
}

void openAccessibilitySettings()
{
    const AccessibilitySettingsPlan plan = accessibilitySettingsPlan(
        isWaylandSession(), [](const QString& name) { return QStandardPaths::findExecutable(name); });
    if (!plan.program.isEmpty() && QProcess::startDetached(plan.program, plan.arguments))
        return;
    showMessage(plan.explanation);
}

} // namespace

AccessibilitySettingsPlan accessibilitySettingsPlan(bool waylandSession,
                                                    const std::function<QString(const QString&)>& findExecutable)
{
    if (waylandSession)
        return {{},
                {},
                //: Alert of the welcome guide's Open Settings, in a Wayland session
                QCoreApplication::translate(
                    "AccessibilitySettings",
                    "Typing into other applications needs an X11 session, and this is a Wayland session. Choose an X11 "
                    "(Xorg) session on the login screen; abbreviations then expand in every app.")};
    // GNOME, KDE Plasma 6 and 5, Xfce, MATE, Cinnamon.
    const SettingsProgram programs[] = {
        {"gnome-control-center", {QStringLiteral("universal-access")}},
        {"systemsettings", {QStringLiteral("kcm_access")}},
        {"systemsettings5", {QStringLiteral("kcm_access")}},
        {"xfce4-accessibility-settings", {}},
        {"mate-at-properties", {}},
        {"cinnamon-settings", {QStringLiteral("universal-access")}},
    };
    for (const SettingsProgram& candidate : programs) {
        const QString path = findExecutable(QString::fromLatin1(candidate.name));
        if (!path.isEmpty())
            return {path, candidate.arguments, {}};
    }
    return {{},
            {},
            //: Alert of the welcome guide's Open Settings, on a desktop without accessibility settings
            QCoreApplication::translate(
                "AccessibilitySettings",
                "This desktop has no accessibility settings to open. Abbreviations expand in an X11 session whose "
                "server offers the RECORD and XTEST extensions, with the accessibility bus (at-spi2-core) running.")};
}

void addDesktopPorts(Application::Ports& ports)
{
    ports.openAccessibilitySettings = &openAccessibilitySettings;
    ports.showError = &showMessage;
    ports.askAboutExistingSettings = &askAboutExistingSettings;
    ports.quit = [] { QCoreApplication::quit(); };
}

} // namespace zv
