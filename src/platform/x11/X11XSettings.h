#pragma once

#include "platform/x11/XSettings.h"

#include <QObject>

typedef union _XEvent XEvent;

namespace zv {

class X11Display;

// Follows the XSETTINGS manager of the default screen (the owner of the _XSETTINGS_S<n> selection): its settings
// are read when it is there, again on each change of its property, and anew when another manager takes over or the
// manager goes away. This is how an Xfce, MATE or Cinnamon session without a settings portal tells applications
// that its theme is dark. Everything runs on the main thread, on the control connection's events.
class X11XSettings : public QObject
{
    Q_OBJECT
public:
    explicit X11XSettings(X11Display& display, QObject* parent = nullptr);
    ~X11XSettings() override;

    bool hasManager() const { return m_owner != 0; }
    const xsettings::Values& values() const { return m_values; }
    bool prefersDark() const { return xsettings::prefersDark(m_values); }

Q_SIGNALS:
    // After the settings changed in any way.
    void changed();

private:
    void followOwner();
    void readSettings();
    void handle(XEvent& event);

    X11Display& m_display;
    int m_handler = 0;
    unsigned long m_selection = 0;
    unsigned long m_property = 0;
    unsigned long m_manager = 0;
    unsigned long m_owner = 0;
    xsettings::Values m_values;
};

} // namespace zv
