#pragma once

#include <QString>

#include <optional>

namespace zv {

// The computer's identity as this application may use it: an id derived from the system's machine id for this
// application alone, in lowercase hexadecimal. The raw machine id never leaves the implementation.
class MachineId
{
public:
    virtual ~MachineId() = default;
    // Nothing when the computer has no readable machine id.
    virtual std::optional<QString> appSpecificId() const = 0;
};

} // namespace zv
