#include "KitFixture.h"

#include "uikit/ItemListAccessible.h"
#include "uikit/UXNavItemDelegate.h"
#include "uikit/UXPanelView.h"

#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace zv;
using zv::test::KitTest;

namespace {

// A window with a list of three rows, the middle one current, above a button: the focus moves between the two.
struct ListWindow
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QListView* list = nullptr;
    QPushButton* button = new QPushButton(QStringLiteral("Done"));

    explicit ListWindow(QListView* view)
        : list(view)
    {
        auto* column = new QVBoxLayout(window.get());
        column->addWidget(view->window() == view ? view : view->window());
        column->addWidget(button);
        window->resize(300, 300);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QAccessibleInterface* list_() const { return QAccessible::queryAccessibleInterface(list); }
};

// The names of the elements of `iface`'s tree that say they have the focus.
void collectFocused(QAccessibleInterface* iface, QStringList& found, int depth = 0)
{
    if (!iface || depth > 20)
        return;
    if (iface->state().focused)
        found << QStringLiteral("%1 \"%2\"").arg(int(iface->role())).arg(iface->text(QAccessible::Name));
    for (int i = 0; i < iface->childCount(); ++i)
        collectFocused(iface->child(i), found, depth + 1);
}

QStringList focusedIn(QWidget* window)
{
    QStringList found;
    collectFocused(QAccessible::queryAccessibleInterface(window), found);
    return found;
}

QStringList threeRows()
{
    return {QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")};
}

class ItemListAccessibility : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        ItemListAccessible::install();
    }
};

struct ListKind
{
    const char* name;
    // A list of threeRows(), its middle row current; its holder, if any, owns it.
    std::function<QListView*()> make;
};

const ListKind listKinds[] = {
    {"a list view over a model, as the snippet list",
     [] {
         auto* view = new QListView;
         view->setModel(new QStringListModel(threeRows(), view));
         view->setCurrentIndex(view->model()->index(1, 0));
         return view;
     }},
    {"a list widget drawn as the sidebar, as Help's topics",
     [] {
         auto* view = new QListWidget;
         view->addItems(threeRows());
         view->setItemDelegate(new UXNavItemDelegate(view));
         view->setCurrentRow(1);
         return static_cast<QListView*>(view);
     }},
    {"a floating panel's result list",
     [] {
         auto* panel = new UXPanelView(QStringLiteral("Search"), PanelRowDelegate::Style {});
         QListView* view = panel->list();
         view->setModel(new QStringListModel(threeRows(), view));
         view->setCurrentIndex(view->model()->index(1, 0));
         return view;
     }},
};

} // namespace

// Only the item that has the keyboard says it has the focus, and one element of a window at most: the list's current
// item while the list has the keyboard, none of its items once the keyboard is elsewhere.
TEST_F(ItemListAccessibility, OnlyTheItemThatHasTheKeyboardIsFocused)
{
    for (const ListKind& kind : listKinds) {
        SCOPED_TRACE(kind.name);
        ListWindow w(kind.make());
        QAccessibleInterface* list = w.list_();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->role(), QAccessible::List);
        ASSERT_EQ(list->childCount(), 3);
        EXPECT_EQ(list->child(1)->text(QAccessible::Name), QStringLiteral("Second"));
        EXPECT_EQ(list->indexOfChild(list->child(2)), 2);

        w.list->setFocus();
        ASSERT_TRUE(w.list->hasFocus());
        EXPECT_TRUE(list->child(1)->state().focused) << "the current item with the keyboard on the list";
        EXPECT_EQ(focusedIn(w.window.get()),
                  QStringList {QStringLiteral("%1 \"Second\"").arg(int(QAccessible::ListItem))});

        w.button->setFocus();
        ASSERT_TRUE(w.button->hasFocus());
        EXPECT_FALSE(list->child(1)->state().focused) << "the current item after the keyboard left the list";
        EXPECT_TRUE(list->child(1)->state().selected) << "the current item is still the chosen one";
        EXPECT_EQ(focusedIn(w.window.get()), QStringList {QStringLiteral("%1 \"Done\"").arg(int(QAccessible::Button))});

        w.list->setFocus();
        QTest::keyClick(w.list, Qt::Key_Down);
        EXPECT_EQ(focusedIn(w.window.get()),
                  QStringList {QStringLiteral("%1 \"Third\"").arg(int(QAccessible::ListItem))})
            << "after Down";
    }
}

// An empty list that has the keyboard is the focused element itself, having no item to give it to.
TEST_F(ItemListAccessibility, EmptyListWithTheKeyboardIsFocusedItself)
{
    auto* view = new QListView;
    view->setModel(new QStringListModel(view));
    view->setAccessibleName(QStringLiteral("Results"));
    ListWindow w(view);
    w.list->setFocus();
    EXPECT_EQ(focusedIn(w.window.get()), QStringList {QStringLiteral("%1 \"Results\"").arg(int(QAccessible::List))});
}

// An item keeps standing for its row while rows above it come and go, and a removed row's item is no longer valid.
TEST_F(ItemListAccessibility, ItemsFollowTheirRowsWhenRowsComeAndGo)
{
    auto* view = new QListView;
    auto* model = new QStringListModel(threeRows(), view);
    view->setModel(model);
    ListWindow w(view);
    QAccessibleInterface* list = w.list_();
    QAccessibleInterface* third = list->child(2);
    QAccessibleInterface* first = list->child(0);
    const QAccessible::Id firstId = QAccessible::uniqueId(first);

    model->insertRows(0, 1);
    model->setData(model->index(0, 0), QStringLiteral("New"));
    EXPECT_EQ(list->child(3), third);
    EXPECT_EQ(list->indexOfChild(third), 3);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("New"));

    model->removeRows(1, 1); // the first row as it was
    EXPECT_EQ(list->child(2), third);
    EXPECT_EQ(list->childCount(), 3);
    EXPECT_EQ(QAccessible::accessibleInterface(firstId), nullptr) << "the removed row's item";
}
