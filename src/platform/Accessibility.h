#pragma once

#include <QtGlobal>

#include <functional>

namespace zv {

// Whether this process may watch and post keys, and whether the user is typing a secret.
class Accessibility
{
public:
    virtual ~Accessibility() = default;

    // The permission to watch and post keys; asked without a prompt (nothing on this platform can prompt).
    virtual bool isTrusted() const = 0;
    // True while keyboard input is secret somewhere (a password field has the focus).
    virtual bool isSecureInput() const = 0;

    // Calls `changed` after the answer of isTrusted changed, so that nobody has to ask it over and over. Where
    // nothing can change the answer while the process runs, nothing is ever called.
    using ObserverId = quint64; // 0 is never a valid id
    virtual ObserverId addTrustObserver(std::function<void()>) const { return 0; }
    virtual void removeTrustObserver(ObserverId) const { }
};

} // namespace zv
