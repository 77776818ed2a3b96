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
    // Whether the program an entry starts is a build's output in a build tree, which cleaning the build or moving
    // the source folder takes away.
    virtual bool startsBuildTree() const { return false; }
    // Points an existing entry at this program, keeping the rest of it (whether the desktop switched it off, too);
    // nothing when there is none or it already does. The error text for people when that failed.
    virtual Result<void> followProgram() { return {}; }
};

} // namespace zv
