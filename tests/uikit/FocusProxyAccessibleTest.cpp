#include "KitFixture.h"

#include "uikit/FocusProxyAccessible.h"
#include "uikit/ScrollAreaAccessible.h"
#include "uikit/UXPage.h"
#include "uikit/UXPanelView.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace zv;
using zv::test::KitTest;

namespace {

class FocusProxyAccessibility : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        ScrollAreaAccessible::install();
        FocusProxyAccessible::install();
    }
};

// The class names of the elements of `iface`'s tree that say they have the focus.
void collectFocused(QAccessibleInterface* iface, QStringList& found)
{
    if (iface->state().focused)
        found << QString::fromLatin1(iface->object() ? iface->object()->metaObject()->className() : "item");
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface* child = iface->child(i))
            collectFocused(child, found);
}

} // namespace

// Where one widget hands the keyboard to another, only the one that takes the keys is focused: a scroll area that
// has the keyboard (Help's page, which the arrow keys scroll), not also its viewport; a floating panel's search
// field, not also the panel's view around it.
TEST_F(FocusProxyAccessibility, OnlyTheWidgetThatTakesTheKeysIsFocused)
{
    struct Case
    {
        const char* name;
        std::function<QWidget*()> make;
        const char* focused;
    };
    const Case cases[] = {
        {"a page with the keyboard",
         [] {
             auto* page = new UXPage;
             page->setFocusPolicy(Qt::StrongFocus);
             return page;
         },
         "zv::UXPage"},
        {"a panel whose field has the keyboard",
         [] {
             // In a window, as the floating panel holds it.
             auto* window = new QWidget;
             auto* view = new UXPanelView(QStringLiteral("Search"), PanelRowDelegate::Style {}, window);
             view->setFocus();
             return window;
         },
         "QLineEdit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> window(c.make());
        window->resize(300, 200);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        if (!window->focusWidget())
            window->setFocus();
        QStringList focused;
        collectFocused(QAccessible::queryAccessibleInterface(window.get()), focused);
        EXPECT_EQ(focused, QStringList {QString::fromLatin1(c.focused)});
    }
}
