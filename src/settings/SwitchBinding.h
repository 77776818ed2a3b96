#pragma once

#include <QObject>

#include <functional>

namespace zv {

class UXSwitch;

// Ties a switch to a value that the switch does not own (a login item, an active sync). The handler runs only
// for the user's own click; afterwards, and whenever `show` is called, the switch shows what `read` answers, and
// turning it that way from code never runs the handler again.
class SwitchBinding : public QObject
{
    Q_OBJECT
public:
    SwitchBinding(UXSwitch* toggle, std::function<bool()> read, std::function<void(bool)> userChanged);

    void show();

private:
    UXSwitch* m_switch;
    std::function<bool()> m_read;
    std::function<void(bool)> m_userChanged;
    bool m_showing = false;
};

} // namespace zv
