#pragma once

#include <QString>

#include <functional>

class QMenu;

namespace zv {

// The application's icon in the desktop's tray (notification area) with its menu.
class StatusItem
{
public:
    virtual ~StatusItem() = default;

    // Shows the icon with `toolTip`; `accessibleName` names it for screen readers. Once per run.
    virtual void install(const QString& toolTip, const QString& accessibleName) = 0;
    // False until installed, and while the desktop has no tray to show it in.
    virtual bool isShown() const = 0;
    // A dimmed icon says that nothing expands now.
    virtual void setDimmed(bool dimmed) = 0;
    virtual bool isDimmed() const = 0;

    // Called each time the menu is about to open, with the menu emptied; fills it from the current state.
    std::function<void(QMenu& menu)> onMenuOpening;
};

} // namespace zv
