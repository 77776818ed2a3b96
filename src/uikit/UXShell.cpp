#include "UXShell.h"

#include "UXHeader.h"
#include "UXSeparator.h"
#include "UXSidebar.h"
#include "UXTheme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zv {

UXShell::UXShell(UXChrome chrome, const QString& closeTitle, const QString& sidebarLabel, const UXFooter& footer,
                 Pages pages, QWidget* parent)
    : QWidget(parent)
    , m_footer(footer)
    , m_make(std::move(pages))
    , m_sidebar(new UXSidebar(chrome, sidebarLabel, footer))
    , m_header(new UXHeader(QString(), chrome, closeTitle))
    , m_pages(new QStackedWidget)
{
    setObjectName(QStringLiteral("shell"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sidebar);
    row->addWidget(new UXSeparator(Qt::Vertical));

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    m_pages->setObjectName(QStringLiteral("pages"));
    column->addWidget(m_pages, 1);
    row->addLayout(column, 1);

    connect(m_sidebar, &UXSidebar::selectionChosen, this, [this](const UXSection& section) {
        setSelection(section);
        Q_EMIT selectionChanged(section);
    });
    connect(m_header, &UXHeader::closeRequested, this, &UXShell::closeRequested);
    connect(&UXTheme::shared(), &UXTheme::changed, this, qOverload<>(&QWidget::update));
    updateWidth();
}

void UXShell::followTheList(QWidget& page)
{
    // The page's Tab stops in their own order, each moved after the one before, the first after the list.
    QList<QWidget*> stops;
    for (QWidget* w = page.nextInFocusChain(); w != &page && page.isAncestorOf(w); w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            stops << w;
    }
    QWidget* previous = m_sidebar->list();
    for (QWidget* stop : stops) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

void UXShell::showEvent(QShowEvent* event)
{
    // A new window starts with the keyboard on the section list, not on the first control of the chain (the
    // sidebar's footer link).
    if (!window()->focusWidget())
        m_sidebar->list()->setFocus(Qt::OtherFocusReason);
    QWidget::showEvent(event);
}

void UXShell::setSections(std::vector<UXSection> sections)
{
    m_sections = sections;
    m_sidebar->setSections(std::move(sections));
    m_sidebar->setSelection(m_selection);
    updateWidth();
}

void UXShell::setSelection(const UXSection& selection)
{
    m_selection = selection;
    m_sidebar->setSelection(selection);
    m_header->setTitle(selection.title);
    if (QWidget* previous = m_header->takeAccessory())
        previous->setParent(this);
    m_header->setAccessory(accessoryFor(selection));
    if (QWidget* shown = pageFor(selection))
        m_pages->setCurrentWidget(shown);
}

QWidget* UXShell::pageFor(const UXSection& section)
{
    if (QWidget* built = m_builtPages.value(section.id))
        return built;
    if (!m_make.page)
        return nullptr;
    QWidget* made = m_make.page(section);
    if (!made)
        return nullptr;
    m_pages->addWidget(made);
    m_builtPages.insert(section.id, made);
    // The page's controls come right after the section list, before the sidebar's footer link and the header's Close:
    // Tab goes from the list into the page the list shows.
    followTheList(*made);
    return made;
}

// Accessories are kept while another section shows; the header only borrows the selected one.
QWidget* UXShell::accessoryFor(const UXSection& section)
{
    if (QWidget* built = m_builtAccessories.value(section.id))
        return built;
    if (!m_make.accessory)
        return nullptr;
    QWidget* made = m_make.accessory(section);
    if (!made)
        return nullptr;
    made->setParent(this);
    made->hide();
    m_builtAccessories.insert(section.id, made);
    return made;
}

// The sidebar gets the rule's width less the divider's point.
void UXShell::updateWidth()
{
    QStringList titles;
    QStringList extra;
    for (const UXSection& section : m_sections) {
        titles.append(section.title);
        if (section.attention)
            extra.append(section.title);
    }
    m_sidebarWidth = UXFooter::sidebarWidth(titles, m_footer, extra);
    m_sidebar->setFixedWidth(m_sidebarWidth - 1);
}

void UXShell::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), UXTheme::shared().colors().background);
}

} // namespace zv
