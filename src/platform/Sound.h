#pragma once

#include <QString>

namespace zv {

class Sound
{
public:
    virtual ~Sound() = default;
    // Plays the named system sound without waiting for it; false when it cannot be found or played.
    virtual bool play(const QString& name) = 0;
};

} // namespace zv
