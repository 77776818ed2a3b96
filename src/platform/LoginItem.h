#pragma once

#include "core/Result.h"

namespace zv {

// Whether the application starts when the user logs in.
class LoginItem
{
public:
    virtual ~LoginItem() = default;
    virtual bool isEnabled() const = 0;
    // Registers or unregisters the application; the error text for people when that failed.
    virtual Result<void> setEnabled(bool enabled) = 0;
};

} // namespace zv
