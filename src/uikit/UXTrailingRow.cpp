#include "UXTrailingRow.h"

#include <QHBoxLayout>

namespace zv {

UXTrailingRow::UXTrailingRow(int spacing, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        m_layout->setSpacing(spacing);
    // A stretch takes no spacing of its own, so the row is as wide as its widgets until it is given more.
    m_layout->addStretch(1);
}

void UXTrailingRow::addContent(QWidget* widget, Qt::Alignment alignment)
{
    m_layout->insertWidget(m_contentCount++, widget, 0, alignment);
}

void UXTrailingRow::addControl(QWidget* widget, Qt::Alignment alignment)
{
    m_layout->addWidget(widget, 0, alignment);
}

void UXTrailingRow::setSpanning()
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace zv
