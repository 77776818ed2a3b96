#pragma once

#include <QString>

#include <functional>

namespace zv {

class BackgroundQueue;
class Defaults;
class Keychain;

// The token of the user's consent to the desktop's remote keyboard. Whoever presents it gets the keyboard without
// the user being asked, so it is kept in the keyring, never in the settings file. The keyring is asked off the main
// thread: a stopped keyring holds a call until its timeout.
class RemoteKeyboardToken
{
public:
    static inline const QString service = QStringLiteral("com.vexo.LumenoZivadari.remote-keyboard");
    static inline const QString account = QStringLiteral("remote-keyboard");
    static inline const QString label = QStringLiteral("Lumeno Zivadari remote keyboard consent");
    // Where earlier versions kept the token in the clear.
    static inline const QString settingsKey = QStringLiteral("remoteKeyboardRestoreToken");

    // Without a keychain there is never a token; without a queue the keychain is asked at once.
    RemoteKeyboardToken(Keychain* keychain, BackgroundQueue* background);

    // `done` gets the stored token on the main thread: empty where there is none, or where the keyring is locked,
    // missing or silent, so that the desktop asks the user again.
    void read(std::function<void(const QString& token)> done);
    void write(const QString& token);
    // Moves a token an earlier version left in the settings file into the keyring, and drops it from the file.
    void moveOutOf(Defaults& defaults);

private:
    void run(std::function<void()> work, std::function<void()> done);

    Keychain* m_keychain;
    BackgroundQueue* m_background;
};

} // namespace zv
