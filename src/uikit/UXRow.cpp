#include "UXRow.h"

#include "UXFont.h"
#include "UXLabel.h"
#include "UXTheme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zv {

UXRow::UXRow(const QString& label, std::optional<QString> sub, QWidget* control, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
    , m_label(new UXLabel(label, 15))
{
    setObjectName(QStringLiteral("row"));
    m_layout->setContentsMargins(0, verticalPadding, 0, verticalPadding);
    m_layout->setSpacing(0);

    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    column->setContentsMargins(0, 0, 0, 0);
    // Spare height goes above and below, keeping label and sub together and centred beside the control.
    column->addStretch(1);
    m_label->setObjectName(QStringLiteral("rowLabel"));
    m_label->setWrapping(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_label->setMinimumWidth(labelMinimumWidth(UXFont::width(label, m_label->font())));
    column->addWidget(m_label);
    if (sub) {
        m_sub = new UXLabel(*sub, 12.5, QFont::Normal, &UXColors::secondaryText);
        m_sub->setObjectName(QStringLiteral("rowSub"));
        m_sub->setWrapping(true);
        column->addWidget(m_sub);
    }
    column->addStretch(1);
    m_layout->addLayout(column, 1);
    m_layout->addSpacing(controlSpacing);
    setMinimumHeight(minimumHeight);
    if (control)
        setControl(control);
}

int UXRow::labelMinimumWidth(double labelWidth)
{
    return std::min(160, int(std::ceil(labelWidth)) + 1);
}

void UXRow::setControl(QWidget* control)
{
    if (m_control) {
        m_layout->removeWidget(m_control);
        delete m_control;
    }
    m_control = control;
    control->setFont(UXFont::system(13));
    control->setSizePolicy(QSizePolicy::Fixed, control->sizePolicy().verticalPolicy());
    UXTheme::shared().follow(control, [control](const UXColors& colors) {
        QPalette p = control->palette();
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(role, colors.secondaryText);
        control->setPalette(p);
    });
    m_layout->addWidget(control, 0, Qt::AlignVCenter);
}

} // namespace zv
