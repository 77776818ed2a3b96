#pragma once

#include "platform/Sound.h"

#include <QStringList>

namespace zv::test {

class FakeSound final : public Sound
{
public:
    bool play(const QString& name) override
    {
        if (!available)
            return false;
        played.append(name);
        return true;
    }

    bool available = true;
    QStringList played;
};

} // namespace zv::test
