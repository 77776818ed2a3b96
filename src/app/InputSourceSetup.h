#pragma once

#include <QObject>
#include <QString>

namespace zv {

class InputMethodEngine;
class InputSources;

// In a Wayland session expansion reaches the fields only as an input source of IBus, which the user chooses. This
// says where that stands and, on GNOME, adds the input source to the user's list itself.
class InputSourceSetup : public QObject
{
    Q_OBJECT
public:
    enum class Desktop { Gnome, Kde, Other };

    // XDG_CURRENT_DESKTOP, a colon-separated list such as "ubuntu:GNOME".
    static Desktop desktopFrom(const QString& currentDesktop);

    // Both optional: without an engine nothing runs, without the desktop's list nothing can be added.
    InputSourceSetup(InputMethodEngine* engine, InputSources* sources, Desktop desktop, QString keyboardDefaults = {});

    Desktop desktop() const { return m_desktop; }
    // IBus runs and the engine is registered on it.
    bool isRunning() const;
    bool isChosen() const;
    // IBus runs but offers no input source of the program: its component file is not installed.
    bool isUnlisted() const;
    // GNOME: the engine can be put into the user's input sources, and whether one of its entries is there.
    bool canAdd() const;
    bool isAdded() const;
    // Adds the entry for the user's first layout beside it; false when GNOME did not take the list.
    bool add();

Q_SIGNALS:
    // The answers may have changed: the user chose an input source in the desktop's menu or edited the list in its
    // settings, IBus came or went.
    void changed();

private:
    InputMethodEngine* m_engine;
    InputSources* m_sources;
    Desktop m_desktop;
    QString m_keyboardDefaults;
};

} // namespace zv
