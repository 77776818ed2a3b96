#pragma once

#include "platform/Accessibility.h"

namespace zv::test {

class FakeAccessibility final : public Accessibility
{
public:
    bool isTrusted() const override { return trusted; }
    bool isSecureInput() const override { return secureInput; }
    void checkSecureInputAgain() const override
    {
        if (secretFieldGone)
            secureInput = false;
    }

    // A grant or a withdrawal, announced as the platform announces it.
    void setTrusted(bool on)
    {
        trusted = on;
        Q_EMIT trustChanged();
    }

    bool trusted = true;
    mutable bool secureInput = false;
    // The secret field went away without a word (its application quit): the next check finds it gone.
    bool secretFieldGone = false;
};

} // namespace zv::test
