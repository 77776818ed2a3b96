#include "HelpView.h"

#include "CommandLine.h"

#include "WebPage.h"

#include "uikit/UXKit.h"
#include "uikit/UXLabel.h"
#include "uikit/UXLinkButton.h"
#include "uikit/UXNavItemDelegate.h"
#include "uikit/UXSidebar.h"
#include "uikit/UXTheme.h"
#include "uikit/UXThemedSymbol.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace zv {

namespace {

// The topics start as far below the window's top as the settings sidebar's sections do; the room above them is the
// list's own, in its colour, and stays in place while the topics scroll.
class TopicList : public QListWidget
{
public:
    TopicList()
    {
        setViewportMargins(0, UXSidebar::listTop - UXNavItemDelegate::verticalGap / 2, 0, 0);
        setAutoFillBackground(true);
    }
};

} // namespace

HelpView::HelpView(std::function<QString()> prefix, std::function<QString()> searchShortcut, QWidget* parent)
    : QWidget(parent)
    , m_prefix(std::move(prefix))
    , m_searchShortcut(std::move(searchShortcut))
{
    setObjectName(QStringLiteral("helpView"));
    setMinimumSize(minimumSize);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_list = new TopicList;
    m_list->setObjectName(QStringLiteral("helpTopics"));
    //: Help window: the name a screen reader gives the list of topics
    m_list->setAccessibleName(tr("Help Topics"));
    m_list->setFixedWidth(sidebarWidth);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(16, 16));
    m_list->setItemDelegate(new UXNavItemDelegate(m_list));
    // The rows are as tall as the sidebar's and hold their place; a scroll bar only if the window is shorter.
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (HelpTopic topic : HelpTopics::all) {
        auto* item = new QListWidgetItem(HelpTopics::title(topic), m_list);
        item->setData(Qt::UserRole, HelpTopics::rawValue(topic));
        // The selection's fill is light enough for the accent: the symbol keeps it on the chosen topic too.
        m_topicSymbols.push_back(std::make_unique<UXThemedSymbol>(m_list, HelpTopics::symbol(topic), 16,
                                                                  &UXColors::accent, &UXColors::accent,
                                                                  [item](const QIcon& icon) { item->setIcon(icon); }));
        m_topicSymbols.back()->setPixelRatio(2);
    }
    UXTheme::shared().follow(m_list, [this](const UXColors& colors) {
        QPalette p = m_list->palette();
        p.setColor(QPalette::Base, colors.sidebarBackground);
        p.setColor(QPalette::Window, colors.sidebarBackground);
        p.setColor(QPalette::Text, colors.text);
        m_list->setPalette(p);
    });
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int index) {
        const std::optional<HelpTopic> chosen =
            index < 0 ? std::nullopt : HelpTopics::fromRawValue(m_list->item(index)->data(Qt::UserRole).toString());
        if (chosen == m_topic)
            return;
        m_topic = chosen;
        showPage();
    });
    row->addWidget(m_list);

    m_detail = new QScrollArea;
    m_detail->setObjectName(QStringLiteral("helpDetail"));
    m_detail->setWidgetResizable(true);
    m_detail->setFrameShape(QFrame::NoFrame);
    // A scroll bar only for a page longer than the window, as in the settings pages.
    m_detail->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    row->addWidget(m_detail, 1);

    m_list->setCurrentRow(0);
    showPage();
}

void HelpView::showPage()
{
    const int scrolled = m_detail->verticalScrollBar()->value();
    const bool samePage = m_detail->widget() &&
        m_detail->widget()->property("topic").toString() == (m_topic ? HelpTopics::rawValue(*m_topic) : QString());
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    if (m_topic) {
        holder->setProperty("topic", HelpTopics::rawValue(*m_topic));
        column->addWidget(makePage(*m_topic));
    }
    column->addStretch(1);
    m_detail->setWidget(holder);
    // A prefix change redraws the page where the reader is; another topic starts at the top.
    m_detail->verticalScrollBar()->setValue(samePage ? scrolled : 0);
}

QWidget* HelpView::makePage(HelpTopic topic)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("helpPage"));
    page->setMaximumWidth(pageWidth + 2 * 28);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(14);
    auto* title = new UXLabel(HelpTopics::title(topic), 24, QFont::Bold);
    title->setObjectName(QStringLiteral("helpTitle"));
    column->addWidget(title);
    int index = 0;
    const QStringList paragraphs = HelpTopics::paragraphs(
        topic, m_prefix ? m_prefix() : QString(), m_searchShortcut ? m_searchShortcut() : QString(),
        {CommandLine::commandToBind(QStringLiteral("--search")),
         CommandLine::commandToBind(QStringLiteral("--clipboard-history"))});
    for (const QString& text : paragraphs) {
        auto* paragraph = new UXLabel(text, 13);
        paragraph->setObjectName(QStringLiteral("helpParagraph%1").arg(index++));
        paragraph->setWrapping(true);
        column->addWidget(paragraph);
    }
    if (topic == HelpTopic::Privacy) {
        //: About window and Help window, a link to the privacy page
        auto* privacy = new UXLinkButton(tr("Privacy Policy"), 13);
        privacy->setObjectName(QStringLiteral("helpPrivacyLink"));
        connect(privacy, &QAbstractButton::clicked, this, [] { UXKit::openUrl(webPageUrl(WebPage::Privacy)); });
        column->addWidget(privacy, 0, Qt::AlignLeft);
    }
    return page;
}

} // namespace zv
