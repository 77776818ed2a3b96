#pragma once

#include "platform/Sound.h"

struct ca_context;

namespace zv {

// Event sounds of the desktop's sound theme through libcanberra.
class CanberraSound final : public Sound
{
public:
    CanberraSound();
    ~CanberraSound() override;
    CanberraSound(const CanberraSound&) = delete;
    CanberraSound& operator=(const CanberraSound&) = delete;

    bool play(const QString& name) override;

    // The theme's event id for a sound name of ours; names without an entry are taken as event ids.
    static QString eventId(const QString& name);

private:
    ca_context* m_context = nullptr;
};

} // namespace zv
