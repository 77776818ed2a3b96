#include "SnippetList.h"

#include "LibraryFiles.h"
#include "LibraryModel.h"
#include "SnippetListModel.h"
#include "SnippetRowDelegate.h"
#include "library/SnippetStore.h"
#include "uikit/UXLabel.h"
#include "uikit/UXSymbols.h"
#include "uikit/UXTheme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace zv {

SnippetList::SnippetList(LibraryModel& model, QWidget* parent)
    : QListView(parent)
    , m_model(model)
    , m_rows(new SnippetListModel(model, this))
{
    setObjectName(QStringLiteral("snippetList"));
    //: Settings › Zivadari: the name a screen reader gives the list of snippets
    setAccessibleName(tr("Snippets"));
    setModel(m_rows);
    setItemDelegate(new SnippetRowDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::MoveAction);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setContextMenuPolicy(Qt::CustomContextMenu);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);

    m_overlay = new QWidget(this);
    m_overlay->setObjectName(QStringLiteral("emptyOverlay"));
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* overlayLayout = new QVBoxLayout(m_overlay);
    m_overlaySymbol = new QLabel(m_overlay);
    m_overlaySymbol->setAlignment(Qt::AlignCenter);
    m_overlayTitle = new UXLabel(QString(), 15, QFont::DemiBold, &UXColors::secondaryText, m_overlay);
    m_overlayTitle->setAlignment(Qt::AlignCenter);
    overlayLayout->addStretch(1);
    overlayLayout->addWidget(m_overlaySymbol);
    overlayLayout->addWidget(m_overlayTitle);
    overlayLayout->addStretch(1);

    connect(m_rows, &SnippetListModel::rowsReplaced, this, &SnippetList::showSelection);
    connect(m_rows, &QAbstractItemModel::modelReset, this, &SnippetList::showEmptyState);
    connect(&m_model, &LibraryModel::selectionChanged, this, &SnippetList::showSelection);
    connect(&m_model, &LibraryModel::searchChanged, this, &SnippetList::showEmptyState);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &SnippetList::takeSelection);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = contextMenu(contextIds(at));
        menu->exec(viewport()->mapToGlobal(at));
        menu->deleteLater();
    });
    connect(&UXTheme::shared(), &UXTheme::changed, this, &SnippetList::showEmptyState);
    showSelection();
    showEmptyState();
}

void SnippetList::showSelection()
{
    if (m_syncing)
        return;
    m_syncing = true;
    QItemSelection rows;
    int current = -1;
    for (const QString& id : m_model.selection()) {
        const int row = m_rows->rowOf(id);
        if (row < 0)
            continue;
        rows.select(m_rows->index(row), m_rows->index(row));
        current = current < 0 ? row : std::min(current, row);
    }
    selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    if (current >= 0) {
        selectionModel()->setCurrentIndex(m_rows->index(current), QItemSelectionModel::NoUpdate);
        scrollTo(m_rows->index(current));
    }
    m_syncing = false;
}

void SnippetList::takeSelection()
{
    if (m_syncing)
        return;
    m_syncing = true;
    QSet<QString> ids;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        ids.insert(index.data(SnippetListModel::IdRole).toString());
    m_model.setSelection(ids);
    m_syncing = false;
}

QSet<QString> SnippetList::contextIds(const QPoint& position) const
{
    const QModelIndex clicked = indexAt(position);
    if (!clicked.isValid())
        return {};
    const QString id = clicked.data(SnippetListModel::IdRole).toString();
    const QSet<QString> shown = m_model.shownSelection();
    if (shown.contains(id))
        return shown;
    return {id};
}

QMenu* SnippetList::contextMenu(const QSet<QString>& ids)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("snippetMenu"));
    SnippetStore& store = m_model.store();
    QMenu* move = menu->addMenu(tr("Move to Group"));
    move->addAction(tr("No Group"), this, [&store, ids] { store.move(ids, std::nullopt); });
    for (const SnippetGroup& group : store.library().groups) {
        const QString id = group.id;
        QAction* action = move->addAction(group.name, this, [&store, ids, id] { store.move(ids, id); });
        action->setData(id);
    }
    menu->addAction(tr("Duplicate"), this, [this, ids] { duplicate(ids); });
    menu->addSeparator();
    menu->addAction(tr("Export Selected…"), this,
                    [this, ids] { LibraryFiles::exportSnippets(m_model.store(), m_model.dialogs(), ids, this); });
    menu->addSeparator();
    menu->addAction(tr("Delete…"), this, [this, ids] {
        m_model.setSelection(ids);
        m_model.deleteSelected(this);
    });
    return menu;
}

void SnippetList::duplicate(const QSet<QString>& ids)
{
    const std::vector<QString> copies = m_model.store().duplicate(ids);
    if (!copies.empty())
        m_model.setSelection(QSet<QString>(copies.begin(), copies.end()));
}

std::optional<SnippetList::EmptyState> SnippetList::emptyState() const
{
    if (m_rows->rowCount() > 0)
        return std::nullopt;
    if (m_model.search().isEmpty())
        return EmptyState {tr("No Zivadari"), QStringLiteral("curlybraces")};
    return EmptyState {tr("No Results"), QStringLiteral("magnifyingglass")};
}

void SnippetList::showEmptyState()
{
    const auto state = emptyState();
    m_overlay->setVisible(state.has_value());
    if (!state)
        return;
    m_overlayTitle->setText(state->title);
    const UXColors colors = UXTheme::shared().colors();
    m_overlaySymbol->setPixmap(UXSymbols::pixmap(state->symbol, 34, colors.secondaryText, devicePixelRatioF()));
    m_overlay->setGeometry(rect());
}

void SnippetList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    m_overlay->setGeometry(rect());
}

void SnippetList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        m_model.deleteSelected(this);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace zv
