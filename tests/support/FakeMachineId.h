#pragma once

#include "platform/MachineId.h"

namespace zv::test {

class FakeMachineId final : public MachineId
{
public:
    explicit FakeMachineId(std::optional<QString> id = std::nullopt)
        : id(std::move(id))
    { }
    std::optional<QString> appSpecificId() const override { return id; }

    std::optional<QString> id;
};

} // namespace zv::test
