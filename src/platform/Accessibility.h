#pragma once

#include <QObject>

namespace zv {

// Whether this process may watch and post keys, and whether the user is typing a secret.
class Accessibility : public QObject
{
    Q_OBJECT
public:
    // The permission to watch and post keys; asked without a prompt (nothing on this platform can prompt).
    virtual bool isTrusted() const = 0;
    // True while keyboard input is secret somewhere (a password field has the focus).
    virtual bool isSecureInput() const = 0;
    // Another application came to the front: a secret field that went away without a word (a password prompt that
    // quit on Return) must not keep input secret, so whatever says it is secret is checked again. The answer of
    // isSecureInput follows shortly; nothing to do where it never goes stale.
    virtual void checkSecureInputAgain() const { }

Q_SIGNALS:
    // After the answer of isTrusted changed, so that nobody has to ask it over and over. Where nothing can change
    // the answer while the process runs, it never comes.
    void trustChanged();
};

} // namespace zv
