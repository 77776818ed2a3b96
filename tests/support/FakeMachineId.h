#pragma once

#include "platform/MachineId.h"

namespace zv::test {

class FakeMachineId final : public MachineId
{
public:
    explicit FakeMachineId(std::optional<QString> machineId = std::nullopt)
        : id(std::move(machineId))
    { }
    std::optional<QString> appSpecificId() const override { return id; }

    std::optional<QString> id;
};

} // namespace zv::test
