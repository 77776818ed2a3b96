#pragma once

#include <QObject>
#include <QString>

namespace zv {

// A keyboard the desktop lends this program to press keys in the application that has the focus, where no
// program may post keys of its own (Wayland): the desktop asks the user once and may give a token with which a later
// start has the keyboard again without asking.
class RemoteKeyboard : public QObject
{
    Q_OBJECT
public:
    enum class State {
        Idle, // not asked for yet, or the desktop ended the session
        Connecting, // waiting for the desktop, or for the user's answer to its dialog
        Ready,
        Refused, // the user said no
        Unavailable, // the desktop offers no such keyboard
    };

    using QObject::QObject;

    virtual State state() const = 0;
    // Asks the desktop for the keyboard; with the token of an earlier consent it is given without a dialog where
    // the desktop still knows it. Nothing while connecting or ready.
    virtual void connectKeyboard(const QString& restoreToken) = 0;
    // The paste keystroke (Shift+Insert); false unless ready.
    virtual bool postPaste() = 0;

Q_SIGNALS:
    void stateChanged();
    // The desktop's token for having the keyboard again at the next start without asking.
    void restoreTokenReceived(const QString& token);
};

} // namespace zv
