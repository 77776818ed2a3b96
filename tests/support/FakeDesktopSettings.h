#pragma once

#include "platform/DesktopSettings.h"

namespace zv::test {

class FakeDesktopSettings final : public DesktopSettings
{
public:
    bool prefersDark() const override { return dark; }
    bool reduceMotion() const override { return reducedMotion; }

    bool dark = false;
    bool reducedMotion = false;
};

} // namespace zv::test
