#pragma once

namespace zv {

// The desktop's compositing manager, without which a window cannot be see-through: the insertion overlay draws
// only when one runs.
class Compositor
{
public:
    virtual ~Compositor() = default;

    virtual bool isActive() const = 0;
};

} // namespace zv
