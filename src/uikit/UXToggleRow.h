#pragma once

#include "UXRow.h"
#include "UXSwitch.h"

namespace zv {

// A row whose control is the kit's switch, named by the row's label for assistive technologies.
class UXToggleRow : public UXRow
{
    Q_OBJECT
public:
    explicit UXToggleRow(const QString& label, std::optional<QString> sub = std::nullopt, QWidget* parent = nullptr);

    UXSwitch* toggle() const { return m_switch; }
    bool isOn() const { return m_switch->isChecked(); }

    // Keeps the switch in step with a boolean property of `source` and writes the user's changes back:
    //   row->bind(&prefs, &Preferences::isEnabled, &Preferences::enabledChanged, &Preferences::setEnabled);
    template <typename Source, typename Changed>
    void bind(Source* source, bool (Source::*read)() const, Changed changed, void (Source::*write)(bool))
    {
        m_switch->setChecked((source->*read)());
        QObject::connect(source, changed, m_switch, [this, source, read] { m_switch->setChecked((source->*read)()); });
        QObject::connect(m_switch, &UXSwitch::toggled, source, [source, write](bool on) { (source->*write)(on); });
    }

private:
    UXSwitch* m_switch;
};

} // namespace zv
