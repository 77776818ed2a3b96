#include "UXPanelView.h"

#include "UXTheme.h"

#include "UXFont.h"
#include "UXLabel.h"
#include "UXLinkButton.h"
#include "UXSeparator.h"
#include "UXSymbolLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>

namespace zv {

UXPanelView::UXPanelView(const QString& placeholder, PanelRowDelegate::Style rowStyle, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_content(new QStackedWidget)
    , m_list(new QListView)
    , m_message(new UXLabel({}, 13, QFont::Normal, &UXColors::secondaryText))
    , m_footer(new QHBoxLayout)
    , m_delegate(new PanelRowDelegate(rowStyle, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(searchRow(placeholder));
    m_layout->addWidget(new UXSeparator);

    m_list->setObjectName(QStringLiteral("resultList"));
    // Named as the panel's field is: a screen reader says what the rows are the results of.
    m_list->setAccessibleName(placeholder);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setUniformItemSizes(false);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    // Qt's style draws its own light scroll bar on a dark panel: a slim one in the theme's colours instead.
    UXTheme::shared().follow(m_list, [this](const UXColors& colors) {
        QColor handle = colors.secondaryText;
        handle.setAlphaF(0.5f);
        m_list->setStyleSheet(
            QStringLiteral("QListView { background: transparent; }"
                           "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px 2px 2px 0; }"
                           "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
                           "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                           "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                .arg(handle.name(QColor::HexArgb)));
    });
    connect(m_list, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { Q_EMIT rowActivated(index.row()); });
    m_message->setObjectName(QStringLiteral("emptyMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setContentsMargins(24, 0, 24, 0);
    m_content->addWidget(m_list);
    m_content->addWidget(m_message);
    m_layout->addWidget(m_content, 1);
    m_layout->addWidget(new UXSeparator);

    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("footer"));
    footer->setLayout(m_footer);
    // The footer's links keep room for their focus ring (UXLinkButton::focusRingRoom): the margins and spacing
    // are smaller by it, so the words stand where they would without it.
    const QMargins ring = UXLinkButton::focusRingRoom;
    m_footer->setContentsMargins(16, 8 - ring.top(), 16 - ring.right(), 8 - ring.bottom());
    m_footer->setSpacing(12 - ring.left() - ring.right());
    m_layout->addWidget(footer);
}

QWidget* UXPanelView::searchRow(const QString& placeholder)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(8);
    layout->addWidget(new UXSymbolLabel(QStringLiteral("magnifyingglass"), 18, &UXColors::secondaryText));
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(placeholder);
    m_field->setAccessibleName(placeholder);
    m_field->setFrame(false);
    m_field->setFont(UXFont::system(fieldSize));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textEdited, this, &UXPanelView::queryEdited);
    layout->addWidget(m_field, 1);
    setFocusProxy(m_field);
    return row;
}

void UXPanelView::addBanner(QWidget* banner)
{
    m_layout->insertWidget(m_bannerIndex++, banner);
}

void UXPanelView::showList()
{
    m_content->setCurrentWidget(m_list);
}

void UXPanelView::showMessage(const QString& text)
{
    m_message->setText(text);
    m_content->setCurrentWidget(m_message);
}

void UXPanelView::setQuery(const QString& text)
{
    if (m_field->text() != text)
        m_field->setText(text);
}

bool UXPanelView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Down:
        Q_EMIT moveRequested(+1);
        return true;
    case Qt::Key_Up:
        Q_EMIT moveRequested(-1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT submitRequested();
        return true;
    case Qt::Key_Escape:
        Q_EMIT cancelRequested();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace zv
