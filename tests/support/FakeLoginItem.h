#pragma once

#include "platform/LoginItem.h"

#include <QString>

namespace zv::test {

class FakeLoginItem final : public LoginItem
{
public:
    bool isEnabled() const override { return enabled; }
    Result<void> setEnabled(bool value) override
    {
        if (!failure.isEmpty())
            return Failure {failure};
        enabled = value;
        return {};
    }
    bool startsBuildTree() const override { return buildTree; }

    bool enabled = false;
    // Whether the program runs from where it was built.
    bool buildTree = false;
    // When set, every change fails with this text.
    QString failure;
};

} // namespace zv::test
