#pragma once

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
};

} // namespace zv
