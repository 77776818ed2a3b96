#pragma once

#include "platform/StatusItem.h"

#include <QMenu>
#include <QStringList>

namespace zv::test {

// A tray icon without a tray: records what was shown and opens its menu on request.
class FakeStatusItem final : public StatusItem
{
public:
    void install(const QString& tip, const QString& name, MenuFiller fill) override
    {
        fillMenu = std::move(fill);
        if (journal)
            journal->append(QStringLiteral("tray icon"));
        ++installs;
        toolTip = tip;
        accessibleName = name;
    }
    bool isShown() const override { return installs > 0; }
    void setDimmed(bool value) override
    {
        if (journal)
            journal->append(value ? QStringLiteral("icon dimmed") : QStringLiteral("icon normal"));
        dimmed = value;
    }

    // The menu as it would open now, refilled from scratch like the real one.
    QMenu& openMenu()
    {
        menu.clear();
        if (fillMenu)
            fillMenu(menu);
        return menu;
    }

    // Where the calls are written down, in order, when set.
    QStringList* journal = nullptr;
    MenuFiller fillMenu;
    int installs = 0;
    QString toolTip;
    QString accessibleName;
    bool dimmed = false;
    QMenu menu;
};

} // namespace zv::test
