#pragma once

#include "platform/Accessibility.h"

namespace zv::test {

class FakeAccessibility final : public Accessibility
{
public:
    bool isTrusted() const override { return trusted; }
    bool isSecureInput() const override { return secureInput; }

    bool trusted = true;
    bool secureInput = false;
};

} // namespace zv::test
