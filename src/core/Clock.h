#pragma once

#include "Date.h"

namespace zv {

// Wall time for dates written into files and compared across computers.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
};

class SystemClock final : public Clock
{
public:
    Date now() const override;
};

} // namespace zv
