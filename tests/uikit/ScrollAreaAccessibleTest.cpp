#include "KitFixture.h"

#include "uikit/ScrollAreaAccessible.h"
#include "uikit/UXPage.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

#include <functional>
#include <memory>

using namespace zv;
using zv::test::KitTest;

namespace {

class ScrollAreaAccessibility : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        ScrollAreaAccessible::install();
    }

    // A page whose column is taller than the page, so that its vertical scroll bar shows.
    static std::unique_ptr<UXPage> overflowingPage()
    {
        auto page = std::make_unique<UXPage>();
        auto* tall = new QWidget;
        tall->setMinimumHeight(2000);
        page->addView(tall);
        laidOut(page.get(), {400, 300});
        // The scroll bars follow the content's size at the next layout pass.
        QCoreApplication::processEvents();
        return page;
    }
};

} // namespace

// A screen reader reads the number of children and asks for them one by one in later calls; in between, a section
// switch hides the page and with it its scroll bar.
TEST_F(ScrollAreaAccessibility, ChildAskedByAnIndexReadBeforeTheScrollBarHidIsNone)
{
    const std::unique_ptr<UXPage> page = overflowingPage();
    QAccessibleInterface* area = QAccessible::queryAccessibleInterface(page.get());
    ASSERT_TRUE(area);
    ASSERT_EQ(area->childCount(), 2) << "the viewport and the vertical scroll bar's container";
    EXPECT_EQ(area->child(0)->object(), page->viewport());
    EXPECT_EQ(area->child(1)->object(), page->verticalScrollBar()->parentWidget());

    page->hide();
    EXPECT_EQ(area->childCount(), 1);
    EXPECT_EQ(area->child(1), nullptr);
    EXPECT_EQ(area->child(2), nullptr);
    EXPECT_EQ(area->child(-1), nullptr);
    EXPECT_EQ(area->child(0)->object(), page->viewport());
}

TEST_F(ScrollAreaAccessibility, EachChildIsFoundAtItsOwnIndex)
{
    const std::unique_ptr<UXPage> page = overflowingPage();
    QAccessibleInterface* area = QAccessible::queryAccessibleInterface(page.get());
    ASSERT_TRUE(area);
    for (int i = 0; i < area->childCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(area->indexOfChild(area->child(i)), i);
        EXPECT_EQ(area->child(i)->parent(), area);
    }
    QScrollArea other;
    EXPECT_EQ(area->indexOfChild(QAccessible::queryAccessibleInterface(&other)), -1);
    EXPECT_EQ(area->indexOfChild(nullptr), -1);
}

// Only the scroll areas that Qt would give its plain scroll-area interface; views and editors keep their own.
TEST_F(ScrollAreaAccessibility, ServesPlainScrollAreasOnly)
{
    struct Case
    {
        const char* name;
        std::function<QWidget*()> make;
        bool ours;
        QAccessible::Role role;
    };
    const Case cases[] = {
        {"kit page", [] { return new UXPage; }, true, QAccessible::Client},
        {"scroll area", [] { return new QScrollArea; }, true, QAccessible::Client},
        {"list view", [] { return new QListView; }, false, QAccessible::List},
        {"text edit", [] { return new QTextEdit; }, false, QAccessible::EditableText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QWidget> widget(c.make());
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget.get());
        ASSERT_TRUE(iface);
        EXPECT_EQ(dynamic_cast<ScrollAreaAccessible*>(iface) != nullptr, c.ours);
        EXPECT_EQ(iface->role(), c.role);
    }
}
