#include "ItemListAccessible.h"

#include <QEvent>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace zv {

namespace {

// One row of a list view; it follows its row when rows above it come or go, and is invalid once the row is gone.
class ListItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    ListItemAccessible(QListView* view, const QModelIndex& index)
        : m_view(view)
        , m_index(index)
    { }

    int row() const { return m_index.row(); }

    bool isValid() const override
    {
        return m_view && m_view->model() && m_index.isValid() && m_index.model() == m_view->model();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list() ? list()->window() : nullptr; }
    QAccessibleInterface* parent() const override { return list(); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override { }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name: {
            const QString spoken = m_index.data(Qt::AccessibleTextRole).toString();
            return spoken.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : spoken;
        }
        case QAccessible::Description:
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect inViewport = m_view->visualRect(m_index);
        if (inViewport.isNull())
            return {};
        return inViewport.translated(m_view->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!isValid())
            return st;
        const QRect shown(m_view->viewport()->mapToGlobal(QPoint(0, 0)), m_view->viewport()->size());
        st.invisible = !m_view->isVisible() || !shown.intersects(rect());
        st.offscreen = st.invisible;
        const Qt::ItemFlags flags = m_index.flags();
        st.disabled = !(flags & Qt::ItemIsEnabled);
        if (flags & Qt::ItemIsSelectable) {
            st.selectable = true;
            st.focusable = true;
            st.multiSelectable = m_view->selectionMode() == QAbstractItemView::MultiSelection;
            st.extSelectable = m_view->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        st.selected = m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index);
        if (flags & Qt::ItemIsUserCheckable) {
            st.checkable = true;
            st.checked = m_index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        }
        const auto* owner = static_cast<const ItemListAccessible*>(list());
        st.focused = owner && owner->hasKeyboardOn(m_index);
        return st;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {toggleAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    // Choosing an item by the screen reader's action does what a click does: it becomes the chosen, current row.
    void doAction(const QString& name) override
    {
        if (name != toggleAction() || !isValid() || !m_view->selectionModel() ||
            m_view->selectionMode() == QAbstractItemView::NoSelection)
            return;
        m_view->selectionModel()->setCurrentIndex(m_index, QItemSelectionModel::ClearAndSelect);
    }

private:
    // Only an ItemListAccessible ever makes these items, so the list's interface is one.
    QAccessibleInterface* list() const
    {
        QAccessibleInterface* iface = m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
        return dynamic_cast<ItemListAccessible*>(iface) ? iface : nullptr;
    }

    QPointer<QListView> m_view;
    QPersistentModelIndex m_index;
};

} // namespace

// What the list's interface learns from the view between the screen reader's questions: when the keyboard comes to
// the list, and when rows come, go or move, which is when the items handed out may stand for other rows.
class ListWatch : public QObject
{
public:
    static constexpr const char* name = "zv_listWatch";

    explicit ListWatch(QListView* view)
        : QObject(view)
        , m_view(view)
    {
        setObjectName(QLatin1String(name));
        view->installEventFilter(this);
    }

    // Grows each time the rows change; a new model counts as a change.
    quint64 rowChanges()
    {
        follow(m_view->model());
        return m_rowChanges;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt announces the list itself right after delivering the focus to it, so the item follows from the event
        // loop.
        if (watched == m_view && event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, this, [this] { announceCurrentItem(); });
        return false;
    }

private:
    void follow(QAbstractItemModel* model)
    {
        if (model == m_model)
            return;
        if (m_model)
            disconnect(m_model, nullptr, this, nullptr);
        m_model = model;
        ++m_rowChanges;
        if (!model)
            return;
        const auto changed = [this] { ++m_rowChanges; };
        connect(model, &QAbstractItemModel::rowsInserted, this, changed);
        connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(model, &QAbstractItemModel::rowsMoved, this, changed);
        connect(model, &QAbstractItemModel::modelReset, this, changed);
        connect(model, &QAbstractItemModel::layoutChanged, this, changed);
    }

    void announceCurrentItem()
    {
        const QModelIndex current = m_view->currentIndex();
        if (!QAccessible::isActive() || !m_view->hasFocus() || !current.isValid())
            return;
        QAccessibleEvent event(m_view, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }

    QListView* m_view;
    QPointer<QAbstractItemModel> m_model;
    quint64 m_rowChanges = 0;
};

namespace {

// Qt asks the factories for each class name of an object, the most derived first: a list widget or another list
// view meets this name before Qt's item views. A combo box's pop-up list stays Qt's, which the combo box's own
// interface expects.
QAccessibleInterface* listFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QListView"))
        return nullptr;
    auto* view = qobject_cast<QListView*>(object);
    if (!view || (view->parent() && view->parent()->inherits("QComboBoxPrivateContainer")))
        return nullptr;
    return new ItemListAccessible(view);
}

} // namespace

ItemListAccessible::ItemListAccessible(QListView* view)
    : QAccessibleWidget(view, QAccessible::List)
{
    // An interface made again for the same view (after the cache let the first go) finds the watch in place.
    m_watch =
        static_cast<ListWatch*>(view->findChild<QObject*>(QLatin1String(ListWatch::name), Qt::FindDirectChildrenOnly));
    if (!m_watch)
        m_watch = new ListWatch(view);
}

ItemListAccessible::~ItemListAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_items))
        QAccessible::deleteAccessibleInterface(id);
}

void ItemListAccessible::install()
{
    static bool installed = false;
    if (!std::exchange(installed, true))
        QAccessible::installFactory(listFactory);
}

QListView* ItemListAccessible::view() const
{
    return static_cast<QListView*>(object());
}

bool ItemListAccessible::hasKeyboardOn(const QModelIndex& index) const
{
    return index.isValid() && view()->hasFocus() && view()->currentIndex() == index;
}

QAccessible::State ItemListAccessible::state() const
{
    QAccessible::State st = QAccessibleWidget::state();
    // The current item has the focus while there is one.
    if (st.focused && view()->currentIndex().isValid())
        st.focused = false;
    return st;
}

QModelIndex ItemListAccessible::rowIndex(int row) const
{
    const QAbstractItemModel* model = view()->model();
    if (!model || row < 0 || row >= model->rowCount(view()->rootIndex()))
        return {};
    return model->index(row, view()->modelColumn(), view()->rootIndex());
}

int ItemListAccessible::childCount() const
{
    const QAbstractItemModel* model = view()->model();
    return model ? model->rowCount(view()->rootIndex()) : 0;
}

QAccessibleInterface* ItemListAccessible::child(int index) const
{
    const QModelIndex row = rowIndex(index);
    if (!row.isValid())
        return nullptr;
    if (m_watch && m_watch->rowChanges() != m_filedAt) {
        refile();
        m_filedAt = m_watch->rowChanges();
    }
    if (auto kept = m_items.constFind(index); kept != m_items.constEnd())
        return QAccessible::accessibleInterface(*kept);
    auto* item = new ListItemAccessible(view(), row);
    m_items.insert(index, QAccessible::registerAccessibleInterface(item));
    return item;
}

void ItemListAccessible::refile() const
{
    QHash<int, QAccessible::Id> filed;
    for (const QAccessible::Id id : std::as_const(m_items)) {
        auto* item = static_cast<ListItemAccessible*>(QAccessible::accessibleInterface(id));
        if (item && item->isValid() && !filed.contains(item->row()))
            filed.insert(item->row(), id);
        else if (item)
            QAccessible::deleteAccessibleInterface(id);
    }
    m_items = std::move(filed);
}

int ItemListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* item = dynamic_cast<const ListItemAccessible*>(child);
    if (!item || !item->isValid() || item->parent() != this)
        return -1;
    return item->row();
}

QAccessibleInterface* ItemListAccessible::childAt(int x, int y) const
{
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* ItemListAccessible::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    if (hasKeyboardOn(current))
        return child(current.row());
    return view()->hasFocus() ? const_cast<ItemListAccessible*>(this) : nullptr;
}

} // namespace zv
