#include "SwitchBinding.h"

#include "uikit/UXSwitch.h"

namespace zv {

SwitchBinding::SwitchBinding(UXSwitch* toggle, std::function<bool()> read, std::function<void(bool)> userChanged)
    : QObject(toggle)
    , m_switch(toggle)
    , m_read(std::move(read))
    , m_userChanged(std::move(userChanged))
{
    show();
    connect(toggle, &UXSwitch::toggled, this, [this](bool on) {
        if (m_showing)
            return;
        m_userChanged(on);
        show();
    });
}

void SwitchBinding::show()
{
    m_showing = true;
    m_switch->setChecked(m_read());
    m_showing = false;
}

} // namespace zv
