#pragma once

#include "platform/ApplicationCatalog.h"

#include <QStringList>

namespace zv {

class DesktopEntry;

// The applications of the desktop entries in the XDG "applications" folders. A desktop id found in an earlier
// folder hides the same id in later ones, as the desktops' menus do; entries the menus do not show (NoDisplay,
// Hidden, terminal programs, links) are left out.
class XdgApplicationCatalog final : public ApplicationCatalog
{
public:
    // `folders` in order of precedence; `language` as QLocale::name() gives it ("de_CH").
    explicit XdgApplicationCatalog(QStringList folders, QString language);

    // $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
    static QStringList standardFolders();

    std::vector<InstalledApplication> applications() const override;

    // What the workspace reports for the program's windows: the class StartupWMClass names; for a Flatpak (the
    // X-Flatpak key) its Flatpak id, which its windows announce as their application id; otherwise the program's
    // file name ("featherpad %U" → "featherpad"), the instance part of the class X11 toolkits give its windows.
    static QString windowClass(const DesktopEntry& entry);
    // A localized string key: Key[ll_CC], Key[ll], then Key, with the format's escapes (\s \n \t \r \\) read.
    static QString localized(const DesktopEntry& entry, const QString& key, const QString& language);

private:
    QStringList m_folders;
    QString m_language;
};

} // namespace zv
