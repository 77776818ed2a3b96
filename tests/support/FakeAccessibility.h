#pragma once

#include "platform/Accessibility.h"

namespace zv::test {

class FakeAccessibility final : public Accessibility
{
public:
    bool isTrusted() const override { return trusted; }
    bool isSecureInput() const override { return secureInput; }

    // A grant or a withdrawal, announced as the platform announces it.
    void setTrusted(bool on)
    {
        trusted = on;
        Q_EMIT trustChanged();
    }

    bool trusted = true;
    bool secureInput = false;
};

} // namespace zv::test
