#include "ClipboardHistoryView.h"

#include "ClipboardHistory.h"
#include "ClipboardPanelModel.h"
#include "ClipboardRow.h"
#include "core/Clock.h"
#include "uikit/UXLabel.h"
#include "uikit/UXLinkButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QStandardItemModel>

#include <algorithm>

namespace zv {

namespace {

constexpr int ItemRole = Qt::UserRole + 1; // index into m_shown, -1 for a heading

} // namespace

ClipboardHistoryView::ClipboardHistoryView(ClipboardPanelModel& model, const Clock& clock, QWidget* parent)
    : UXPanelView(tr("Search clipboard history", "Panel: search field placeholder"), {13, QFont::Normal, 11}, parent)
    , m_model(model)
    , m_clock(clock)
    , m_rows(new QStandardItemModel(this))
    , m_thumbnails(model.history())
    , m_banner(new UXLabel(ClipboardPanelModel::pausedText(), 12, QFont::Normal, &UXColors::secondaryText))
{
    setObjectName(QStringLiteral("clipboardHistoryView"));
    setFixedSize(size);
    list()->setModel(m_rows);
    list()->setContextMenuPolicy(Qt::CustomContextMenu);
    m_banner->setObjectName(QStringLiteral("pausedBanner"));
    m_banner->setContentsMargins(16, 0, 16, 8);
    addBanner(m_banner);
    addFooter();

    connect(this, &UXPanelView::queryEdited, &m_model, &ClipboardPanelModel::setQuery);
    connect(this, &UXPanelView::moveRequested, &m_model, &ClipboardPanelModel::moveSelection);
    connect(this, &UXPanelView::submitRequested, &m_model, &ClipboardPanelModel::pasteSelected);
    connect(this, &UXPanelView::cancelRequested, &m_model, &ClipboardPanelModel::close);
    connect(this, &UXPanelView::rowActivated, this, [this](int row) {
        if (const auto item = itemAt(row))
            m_model.paste(*item);
    });
    connect(list(), &QListView::customContextMenuRequested, this, &ClipboardHistoryView::showContextMenu);
    connect(list()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (m_filling || !index.isValid())
            return;
        if (const auto item = itemAt(index.row()))
            m_model.setSelection(item->id);
    });
    connect(&m_model, &ClipboardPanelModel::queryChanged, this, &ClipboardHistoryView::refresh);
    connect(&m_model, &ClipboardPanelModel::selectionChanged, this, [this] {
        showSelection();
        updateFooter();
    });
    connect(&m_model.history(), &ClipboardHistory::revisionChanged, this, &ClipboardHistoryView::refresh);
    connect(&m_thumbnails, &ClipboardThumbnails::ready, this, &ClipboardHistoryView::showThumbnail);
    list()->viewport()->installEventFilter(this);
    connect(&m_model.history(), &ClipboardHistory::isPausedChanged, this, &ClipboardHistoryView::refresh);
    refresh();
}

void ClipboardHistoryView::addFooter()
{
    auto link = [this](const QString& title, const char* name) {
        auto* button = new UXLinkButton(title, captionSize);
        button->setObjectName(QLatin1String(name));
        button->keepRoomForFocusRing();
        footer()->addWidget(button);
        return button;
    };
    auto* hint = new UXLabel(tr("Return pastes. Esc closes.", "Panel footer hint (Mac key names)"), captionSize,
                             QFont::Normal, &UXColors::secondaryText);
    hint->setObjectName(QStringLiteral("hint"));
    footer()->addWidget(hint);
    footer()->addStretch(1);
    m_pin = link(tr("Pin", "Panel item action"), "pin");
    m_makeSnippet = link(tr("Make Snippet…", "Panel item action: opens a new snippet with this item"), "makeSnippet");
    m_delete = link(tr("Delete"), "delete");
    m_clear =
        link(tr("Clear History", "Menu bar menu and panel button; clears at once, pinned items stay"), "clearHistory");
    connect(m_pin, &UXLinkButton::clicked, this, [this] {
        if (const auto item = m_model.selectedItem())
            togglePin(*item);
    });
    connect(m_makeSnippet, &UXLinkButton::clicked, this, [this] {
        if (const auto item = m_model.selectedItem())
            makeSnippet(*item);
    });
    connect(m_delete, &UXLinkButton::clicked, this, [this] {
        if (const auto item = m_model.selectedItem())
            m_model.remove(*item);
    });
    connect(m_clear, &UXLinkButton::clicked, &m_model, &ClipboardPanelModel::clearHistory);
}

void ClipboardHistoryView::refresh()
{
    setQuery(m_model.query());
    const std::optional<QString> banner = m_model.banner();
    if (banner)
        m_banner->setText(*banner);
    m_banner->setVisible(banner.has_value());
    const ClipboardPanelModel::Items items = m_model.items();
    forgetGoneThumbnails();
    fillRows(items.pinned, items.recent);
    if (const auto message = m_model.message(items))
        showMessage(*message);
    else
        showList();
    m_clear->setEnabled(ClipboardPanelModel::canClear(items));
    showSelection();
    updateFooter();
}

// A row comes into sight when the list paints it: its picture is read then, after the paint.
bool ClipboardHistoryView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list()->viewport() && event->type() == QEvent::Paint && !m_thumbnailsAsked) {
        m_thumbnailsAsked = true;
        QMetaObject::invokeMethod(this, &ClipboardHistoryView::requestThumbnailsInSight, Qt::QueuedConnection);
    }
    return UXPanelView::eventFilter(watched, event);
}

void ClipboardHistoryView::requestThumbnailsInSight()
{
    m_thumbnailsAsked = false;
    const QRect sight = list()->viewport()->rect();
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        const auto item = itemAt(row);
        if (item && item->kind == ClipboardItem::Kind::Picture &&
            list()->visualRect(m_rows->index(row, 0)).intersects(sight))
            m_thumbnails.request(*item);
    }
}

void ClipboardHistoryView::forgetGoneThumbnails()
{
    const ClipboardHistoryStore* store = m_model.history().existingStore();
    if (!store)
        return;
    QSet<QString> ids;
    for (const ClipboardItem& item : store->items())
        ids.insert(item.id);
    m_thumbnails.keepOnly(ids);
}

void ClipboardHistoryView::showThumbnail(const QString& id)
{
    const std::optional<QImage> thumbnail = m_thumbnails.thumbnail(id);
    for (int row = 0; thumbnail && row < m_rows->rowCount(); ++row) {
        const auto item = itemAt(row);
        if (item && item->id == id)
            m_rows->item(row)->setData(thumbnail->isNull() ? QVariant() : QVariant(*thumbnail),
                                       PanelRowDelegate::ThumbnailRole);
    }
}

void ClipboardHistoryView::fillRows(const std::vector<ClipboardItem>& pinned, const std::vector<ClipboardItem>& recent)
{
    m_filling = true;
    m_rows->clear();
    m_shown.clear();
    addSection(tr("Pinned", "Panel: section header"), pinned);
    addSection(tr("Recent", "Panel: section header"), recent);
    m_filling = false;
}

void ClipboardHistoryView::addSection(const QString& title, const std::vector<ClipboardItem>& items)
{
    if (items.empty())
        return;
    auto* heading = new QStandardItem(title);
    heading->setData(true, PanelRowDelegate::HeaderRole);
    heading->setData(-1, ItemRole);
    heading->setFlags(Qt::ItemIsEnabled);
    m_rows->appendRow(heading);
    const Date now = m_clock.now();
    for (const ClipboardItem& item : items) {
        auto* row = new QStandardItem;
        row->setEditable(false);
        row->setData(int(m_shown.size()), ItemRole);
        row->setData(ClipboardRow::title(item), PanelRowDelegate::TitleRole);
        row->setData(ClipboardRow::subtitle(item, now), PanelRowDelegate::SubtitleRole);
        row->setData(ClipboardRow::symbol(item.kind), PanelRowDelegate::SymbolRole);
        row->setData(item.pinned, PanelRowDelegate::PinnedRole);
        if (item.kind == ClipboardItem::Kind::Picture) {
            // Until the thumbnail is made, a blank one keeps the row at its final height.
            static const QImage blank = [] {
                QImage image(PanelRowDelegate::thumbnailSize, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                return image;
            }();
            const QImage thumbnail = m_thumbnails.thumbnail(item.id).value_or(blank);
            if (!thumbnail.isNull())
                row->setData(thumbnail, PanelRowDelegate::ThumbnailRole);
        }
        m_rows->appendRow(row);
        m_shown.push_back(item);
    }
}

std::optional<ClipboardItem> ClipboardHistoryView::itemAt(int row) const
{
    const int index = m_rows->index(row, 0).data(ItemRole).toInt();
    if (row < 0 || row >= m_rows->rowCount() || index < 0 || size_t(index) >= m_shown.size())
        return std::nullopt;
    return m_shown[size_t(index)];
}

void ClipboardHistoryView::showSelection()
{
    const std::optional<QString> selection = m_model.selection();
    QItemSelectionModel* selected = list()->selectionModel();
    m_filling = true;
    selected->clear();
    for (int row = 0; selection && row < m_rows->rowCount(); ++row) {
        const auto item = itemAt(row);
        if (item && item->id == *selection) {
            const QModelIndex index = m_rows->index(row, 0);
            selected->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            list()->scrollTo(index, QAbstractItemView::EnsureVisible);
            break;
        }
    }
    m_filling = false;
}

void ClipboardHistoryView::updateFooter()
{
    const std::optional<ClipboardItem> item = m_model.selectedItem();
    m_pin->setVisible(bool(item));
    m_makeSnippet->setVisible(bool(item));
    m_delete->setVisible(bool(item));
    if (!item)
        return;
    m_pin->setText(item->pinned ? tr("Unpin", "Panel item action") : tr("Pin", "Panel item action"));
    m_makeSnippet->setEnabled(item->kind != ClipboardItem::Kind::Picture);
}

void ClipboardHistoryView::togglePin(const ClipboardItem& item)
{
    m_model.history().setPinned(item.id, !item.pinned);
}

void ClipboardHistoryView::makeSnippet(const ClipboardItem& item)
{
    m_model.close();
    m_model.history().saveAsSnippet(item);
}

QMenu* ClipboardHistoryView::itemMenu(const ClipboardItem& item)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Paste", "Panel item action"), this, [this, item] { m_model.paste(item); });
    menu->addAction(item.pinned ? tr("Unpin", "Panel item action") : tr("Pin", "Panel item action"), this,
                    [this, item] { togglePin(item); });
    QAction* make = menu->addAction(tr("Make Snippet…", "Panel item action: opens a new snippet with this item"), this,
                                    [this, item] { makeSnippet(item); });
    make->setEnabled(item.kind != ClipboardItem::Kind::Picture);
    menu->addSeparator();
    menu->addAction(tr("Delete"), this, [this, item] { m_model.remove(item); });
    return menu;
}

void ClipboardHistoryView::showContextMenu(const QPoint& position)
{
    const QModelIndex index = list()->indexAt(position);
    if (const auto item = itemAt(index.row()))
        itemMenu(*item)->popup(list()->viewport()->mapToGlobal(position));
}

} // namespace zv
