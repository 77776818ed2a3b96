#pragma once

#include "platform/Compositor.h"

namespace zv::test {

class FakeCompositor final : public Compositor
{
public:
    bool isActive() const override { return active; }

    bool active = true;
};

} // namespace zv::test
