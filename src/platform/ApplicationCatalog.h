#pragma once

#include <QString>

#include <vector>

namespace zv {

// One application the user can start from the desktop's menus.
struct InstalledApplication
{
    // What the workspace reports for the application's windows (on X11 the class of WM_CLASS, or the application
    // id a Flatpak's windows announce), so that a list of these identifiers can be compared with the application
    // in front.
    QString identifier;
    QString name; // in the user's language where the entry has it
    QString icon; // an icon theme name or an absolute file path; empty for none
    QString desktopId; // "org.example.App", without ".desktop"

    bool operator==(const InstalledApplication&) const = default;
};

// The installed applications, read anew on each call (a program may have been installed since).
class ApplicationCatalog
{
public:
    virtual ~ApplicationCatalog() = default;
    // One entry per identifier.
    virtual std::vector<InstalledApplication> applications() const = 0;
};

} // namespace zv
