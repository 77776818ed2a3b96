#include "UXGroup.h"

#include "UXLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zv {

namespace {

constexpr int spacing = 6;
constexpr int inset = 2;

} // namespace

UXGroup::UXGroup(std::optional<QString> title, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_box(new UXBox)
{
    setObjectName(QStringLiteral("group"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    if (title) {
        ensureHeading();
        m_title = new UXLabel(*title, 13, QFont::DemiBold);
        m_title->setObjectName(QStringLiteral("groupTitle"));
        m_title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        static_cast<QHBoxLayout*>(m_heading->layout())->insertWidget(0, m_title);
    }
    m_layout->addWidget(m_box);
}

void UXGroup::ensureHeading()
{
    if (m_heading)
        return;
    m_heading = new QWidget;
    m_heading->setObjectName(QStringLiteral("groupHeading"));
    auto* row = new QHBoxLayout(m_heading);
    row->setContentsMargins(inset, 0, inset, 0);
    row->setSpacing(8);
    row->addStretch(1);
    auto* accessories = new QWidget;
    accessories->setObjectName(QStringLiteral("groupAccessory"));
    m_accessories = new QHBoxLayout(accessories);
    m_accessories->setContentsMargins(0, 0, 0, 0);
    m_accessories->setSpacing(8);
    row->addWidget(accessories);
    m_layout->insertWidget(0, m_heading);
}

void UXGroup::addAccessory(QWidget* accessory)
{
    ensureHeading();
    m_accessories->addWidget(accessory, 0, Qt::AlignVCenter);
}

UXLabel* UXGroup::addFooterText(const QString& text)
{
    auto* label = new UXLabel(text, 12.5, QFont::Normal, &UXColors::secondaryText);
    label->setWrapping(true);
    addFooter(label);
    return label;
}

void UXGroup::addFooter(QWidget* footer)
{
    if (!m_footer) {
        m_footer = new QWidget;
        m_footer->setObjectName(QStringLiteral("groupFooter"));
        auto* column = new QVBoxLayout(m_footer);
        column->setContentsMargins(inset, 0, inset, 0);
        column->setSpacing(spacing);
        m_layout->addWidget(m_footer);
    }
    m_footer->layout()->addWidget(footer);
}

} // namespace zv
