#include "UXSidebar.h"

#include "UXAppLine.h"
#include "UXCoffeeLink.h"
#include "UXNavRow.h"
#include "UXTheme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

constexpr int listInset = 8;

std::optional<size_t> indexOf(const std::vector<UXSection>& sections, const UXSection& section)
{
    const auto it = std::find(sections.begin(), sections.end(), section);
    if (it == sections.end())
        return std::nullopt;
    return size_t(it - sections.begin());
}

} // namespace

UXSidebar::UXSidebar(UXChrome chrome, const QString& label, const UXFooter& footer, QWidget* parent)
    : QWidget(parent)
    , m_list(new QScrollArea)
{
    setObjectName(QStringLiteral("sidebar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_list->setObjectName(QStringLiteral("sidebarList"));
    m_list->setAccessibleName(label);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->installEventFilter(this);
    auto* rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(listInset, listTop, listInset, listInset);
    m_rowsLayout->setSpacing(2);
    m_rowsLayout->addStretch(1);
    m_list->setWidget(rows);
    // The scroll area fills what it holds with the window colour; the sidebar's own colour must show through.
    rows->setAutoFillBackground(false);
    column->addWidget(m_list, 1);

    column->addWidget(new UXCoffeeLink(footer, 12));
    column->addWidget(new UXAppLine(footer, 11));
    connect(&UXTheme::shared(), &UXTheme::changed, this, qOverload<>(&QWidget::update));
}

void UXSidebar::setSections(std::vector<UXSection> sections)
{
    for (UXNavRow* row : m_rows)
        delete row;
    m_rows.clear();
    m_sections = std::move(sections);
    for (const UXSection& section : m_sections) {
        auto* row = new UXNavRow(section);
        row->setSelected(section == m_selection);
        row->setListFocused(m_list->hasFocus());
        connect(row, &QAbstractButton::clicked, this, [this, section] { choose(section); });
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row);
        m_rows.push_back(row);
    }
}

void UXSidebar::setSelection(const UXSection& selection)
{
    m_selection = selection;
    for (UXNavRow* row : m_rows)
        row->setSelected(row->section() == selection);
}

std::optional<UXSection> UXSidebar::moved(const std::vector<UXSection>& sections, const UXSection& selection, int step)
{
    const auto index = indexOf(sections, selection);
    if (!index)
        return std::nullopt;
    const qsizetype target = qsizetype(*index) + step;
    if (step == 0 || target < 0 || target >= qsizetype(sections.size()))
        return std::nullopt;
    return sections[size_t(target)];
}

std::optional<UXSection> UXSidebar::edge(const std::vector<UXSection>& sections, bool last)
{
    if (sections.empty())
        return std::nullopt;
    return last ? sections.back() : sections.front();
}

void UXSidebar::choose(const UXSection& section)
{
    Q_EMIT selectionChosen(section);
}

// Arrows move within the list (without wrapping); Home and End are always taken, even when nothing changes.
bool UXSidebar::handleKey(int key)
{
    std::optional<UXSection> target;
    switch (key) {
    case Qt::Key_Up:
        target = moved(m_sections, m_selection, -1);
        break;
    case Qt::Key_Down:
        target = moved(m_sections, m_selection, +1);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        break;
    case Qt::Key_Home:
        target = edge(m_sections, false);
        break;
    case Qt::Key_End:
        target = edge(m_sections, true);
        break;
    default:
        return false;
    }
    if (target)
        choose(*target);
    return true;
}

bool UXSidebar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        for (UXNavRow* row : m_rows)
            row->setListFocused(event->type() == QEvent::FocusIn);
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (handleKey(key->key()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void UXSidebar::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), UXTheme::shared().colors().sidebarBackground);
}

} // namespace zv
