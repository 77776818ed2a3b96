#pragma once

namespace zv {

// The user's desktop-wide preferences that change how the application looks and moves.
class DesktopSettings
{
public:
    virtual ~DesktopSettings() = default;
    // The desktop asks applications for a dark look.
    virtual bool prefersDark() const = 0;
    // The desktop asks applications to keep animations to a minimum.
    virtual bool reduceMotion() const = 0;
};

} // namespace zv
