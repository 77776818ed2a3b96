#pragma once

#include "UXChrome.h"

#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QHBoxLayout;

namespace zv {

class UXButton;
class UXLabel;

// The bar above a page: an optional back button, the title, the caller's accessory views and a close button.
// 52 points high in a window, 51 in a panel (with 12 points above and 8 below its content). It draws no
// background of its own.
class UXHeader : public QWidget
{
    Q_OBJECT
public:
    static int heightFor(UXChrome chrome) { return chrome == UXChrome::Window ? 52 : 51; }
    static QMargins marginsFor(UXChrome chrome, bool hasBack);

    UXHeader(const QString& title, UXChrome chrome, const QString& closeTitle, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // Shows a back button first, titled `title`; it emits backRequested.
    void setBack(const QString& title);
    // Puts `accessory` between the title and the close button, replacing (and deleting) the one there.
    void setAccessory(QWidget* accessory);
    QWidget* accessory() const { return m_accessory; }
    // Takes the accessory out without deleting it.
    QWidget* takeAccessory();

Q_SIGNALS:
    void closeRequested();
    void backRequested();

private:
    UXChrome m_chrome;
    QHBoxLayout* m_layout;
    QAbstractButton* m_back = nullptr;
    UXLabel* m_title;
    QHBoxLayout* m_accessorySlot;
    QWidget* m_accessory = nullptr;
    UXButton* m_close;
};

} // namespace zv
