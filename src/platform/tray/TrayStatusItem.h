#pragma once

#include "platform/StatusItem.h"

#include <QIcon>
#include <QObject>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace zv {

// The tray icon through Qt: a StatusNotifierItem where the desktop hosts those, an XEmbed icon otherwise
// (trayer, older panels). Either click opens the menu.
class TrayStatusItem final : public QObject, public StatusItem
{
    Q_OBJECT
public:
    explicit TrayStatusItem(QObject* parent = nullptr);
    ~TrayStatusItem() override;

    void install(const QString& toolTip, const QString& accessibleName, MenuFiller fillMenu) override;
    bool isShown() const override;
    void setDimmed(bool dimmed) override;

    // The braces symbol, normal or dimmed (faded to grey).
    static QIcon symbol(bool dimmed);

private:
    void fillMenu();
    void showMenuAtPointer();

    MenuFiller m_fillMenu;
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon* m_tray = nullptr;
    bool m_dimmed = false;
};

} // namespace zv
