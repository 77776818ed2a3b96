#pragma once

#include "Application.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace zv {

// How the welcome guide's "Open Settings" is carried out here: a settings program of the desktop to start, or,
// where there is none to help, the explanation shown instead.
struct AccessibilitySettingsPlan
{
    QString program;
    QStringList arguments;
    QString explanation;
};

// `findExecutable` answers the full path of a program name, or empty. A Wayland session is explained, never sent
// to settings that cannot change it.
AccessibilitySettingsPlan accessibilitySettingsPlan(bool waylandSession,
                                                    const std::function<QString(const QString&)>& findExecutable);

// The ports that talk to the desktop: the accessibility settings, error alerts, quitting.
void addDesktopPorts(Application::Ports& ports);

} // namespace zv
