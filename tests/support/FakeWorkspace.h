#pragma once

#include "platform/Workspace.h"

#include <vector>

namespace zv::test {

class FakeWorkspace final : public Workspace
{
public:
    std::optional<RunningApplication> frontApplication() const override { return front; }
    void revealFile(const QString& path) override { revealed.push_back(path); }

    // Brings `app` to the front and announces it, as the desktop does.
    void activate(std::optional<RunningApplication> app)
    {
        front = std::move(app);
        Q_EMIT frontApplicationChanged();
    }
    // How many follow the front application.
    int listenerCount() const { return receivers(SIGNAL(frontApplicationChanged())); }

    std::vector<QString> revealed;
    std::optional<RunningApplication> front = RunningApplication {4242, QStringLiteral("mousepad"), {}};
};

} // namespace zv::test
