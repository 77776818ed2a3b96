#pragma once

#include "platform/LoginItem.h"

namespace zv {

// An autostart entry (the freedesktop.org autostart convention) that every desktop reads at login.
class XdgLoginItem final : public LoginItem
{
public:
    // `autostartFolder`: normally $XDG_CONFIG_HOME/autostart; `executable`: the program to start.
    XdgLoginItem(QString autostartFolder, QString executable);
    static QString standardAutostartFolder();

    bool isEnabled() const override;
    Result<void> setEnabled(bool enabled) override;
    bool startsBuildTree() const override;
    Result<void> followProgram() override;

    QString entryPath() const;
    // The Exec value that starts `program` with no arguments, quoted so that any path survives.
    static QString execValue(const QString& program);
    // Whether `program` lies where a build put it: CMake keeps its cache at the top of each build tree, beside
    // the program it builds.
    static bool isInBuildTree(const QString& program);

private:
    QString m_folder;
    QString m_executable;
};

} // namespace zv
