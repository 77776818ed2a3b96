#include "UXToggleRow.h"

namespace zv {

UXToggleRow::UXToggleRow(const QString& label, std::optional<QString> sub, QWidget* parent)
    : UXRow(label, std::move(sub), nullptr, parent)
    , m_switch(new UXSwitch)
{
    setObjectName(QStringLiteral("toggleRow"));
    m_switch->setObjectName(QStringLiteral("switch"));
    m_switch->setAccessibleName(label);
    setControl(m_switch);
}

} // namespace zv
