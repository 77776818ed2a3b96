#include "UXPage.h"

#include "UXGroup.h"

#include <QVBoxLayout>

namespace zv {

UXPage::UXPage(QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("page"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // No Tab stop of its own, a nameless one for a screen reader: Tab goes from control to control, and the page
    // scrolls to show the one that has the keyboard.
    setFocusPolicy(Qt::NoFocus);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("pageColumn"));
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(margins);
    m_column->setSpacing(spacing);
    m_column->addStretch(1);
    setWidget(content);
    // The scroll area fills what it holds with the window colour; the page shows the background behind it.
    content->setAutoFillBackground(false);
}

UXGroup* UXPage::addGroup(std::optional<QString> title)
{
    return add(new UXGroup(std::move(title)));
}

void UXPage::addView(QWidget* view)
{
    // Before the closing stretch, which keeps a short page's groups at the top.
    m_column->insertWidget(m_column->count() - 1, view);
}

} // namespace zv
