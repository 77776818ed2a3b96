#pragma once

#include <QString>

#include <functional>

class QMenu;

namespace zv {

// The application's icon in the desktop's tray (notification area) with its menu.
class StatusItem
{
public:
    // Called each time the menu is about to open, with the menu emptied; fills it from the current state.
    using MenuFiller = std::function<void(QMenu& menu)>;

    virtual ~StatusItem() = default;

    // Shows the icon with `toolTip`; `accessibleName` names it for screen readers; `fillMenu` builds its menu on
    // each opening. Once per run.
    virtual void install(const QString& toolTip, const QString& accessibleName, MenuFiller fillMenu) = 0;
    // False until installed, and while the desktop has no tray to show it in.
    virtual bool isShown() const = 0;
    // A dimmed icon says that nothing expands now.
    virtual void setDimmed(bool dimmed) = 0;
};

} // namespace zv
