#include "KitFixture.h"

#include "uikit/FloatingPanel.h"
#include "uikit/UXWindow.h"
#include "uikit/WindowAccessible.h"

#include <QAccessible>
#include <QDialog>

#include <functional>
#include <memory>

using namespace zv;
using zv::test::KitTest;

namespace {

class WindowAccessibility : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        WindowAccessible::install();
    }
};

} // namespace

// A screen reader meets each top-level window as a frame or a dialog, never as a "filler"; what lies inside keeps
// the roles Qt gives it.
TEST_F(WindowAccessibility, TopLevelWindowsAreFramesOrDialogs)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        QAccessible::Role role;
        bool inside = false; // a widget in the window is asked, not the window
    };
    const Case cases[] = {
        {"the kit's window", [] { return std::make_unique<UXWindow>(); }, QAccessible::Window},
        {"a floating panel", [] { return std::make_unique<FloatingPanel>(QSize(200, 100), nullptr); },
         QAccessible::Window},
        {"a plain widget shown as a dialog",
         [] {
             auto dialog = std::make_unique<QWidget>();
             dialog->setWindowFlag(Qt::Dialog);
             return dialog;
         },
         QAccessible::Dialog},
        {"Qt's dialog", [] { return std::make_unique<QDialog>(); }, QAccessible::Dialog},
        {"a tool tip window",
         [] {
             auto tip = std::make_unique<QWidget>(nullptr, Qt::ToolTip);
             return tip;
         },
         QAccessible::Client},
        {"a widget inside a window", [] { return std::make_unique<UXWindow>(); }, QAccessible::Client, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> made = c.make();
        QWidget* asked = c.inside ? new QWidget(made.get()) : made.get();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(asked);
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->role(), c.role);
    }
}
