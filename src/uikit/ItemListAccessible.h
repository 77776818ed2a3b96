#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

class QListView;
class QModelIndex;

namespace zv {

class ListWatch;

// What assistive technologies see of a list view (the snippet list, the panels' results, Help's topics): a list
// whose items are the rows of its model, each named by its text.
//
// It stands in for Qt 6.4's own, whose items say "focused" whenever they are their list's current item, whether the
// list has the keyboard or not: a screen reader met two or three focused elements in a window at once. Here only
// the current item of the list that has the keyboard is focused, and the list itself only while it has no current
// item, so one element at most has the focus. When the keyboard comes to a list, its current item is announced as
// the focus right after the list, as Qt announces an item the arrow keys move to.
class ItemListAccessible : public QAccessibleWidget
{
public:
    explicit ItemListAccessible(QListView* view);
    ~ItemListAccessible() override;

    // Serves list views from now on. Needs the QApplication, whose own factories are asked after this one.
    static void install();

    QListView* view() const;
    // Whether `index` is the item the keyboard is on: the list's current item while the list has the focus.
    bool hasKeyboardOn(const QModelIndex& index) const;

    QAccessible::State state() const override;
    int childCount() const override;
    // The item of the model's row `index`; none outside the rows.
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    QModelIndex rowIndex(int row) const;
    // Forgets the items whose rows are gone and files the others under the rows they have moved to.
    void refile() const;

    // The items handed out so far by row, so that a screen reader meets the same element each time.
    mutable QHash<int, QAccessible::Id> m_items;
    QPointer<ListWatch> m_watch;
    // The watch's count of row changes when the items were last filed.
    mutable quint64 m_filedAt = 0;
};

} // namespace zv
