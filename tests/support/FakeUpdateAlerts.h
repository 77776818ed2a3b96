#pragma once

#include "services/SelfUpdatePanel.h"
#include "services/UpdateAlerts.h"

#include <deque>

namespace zv::test {

// Keeps each alert open until the test answers it, as a modal alert waits for the user.
class FakeUpdateAlerts final : public UpdateAlerts
{
public:
    void show(const UpdateAlert& alert, std::function<void(UpdateAlert::Button)> answered) override
    {
        shown.push_back(alert);
        m_open.push_back(std::move(answered));
    }

    int openCount() const { return int(m_open.size()); }
    // Closes the oldest open alert with `button`.
    void answer(UpdateAlert::Button button)
    {
        auto answered = std::move(m_open.front());
        m_open.pop_front();
        answered(button);
    }

    std::vector<UpdateAlert> shown;

private:
    std::deque<std::function<void(UpdateAlert::Button)>> m_open;
};

class FakeSelfUpdatePanel final : public SelfUpdatePanel
{
public:
    void open() override
    {
        isOpen = true;
        ++opened;
    }
    void close() override { isOpen = false; }
    void raise() override { ++raised; }

    bool isOpen = false;
    int opened = 0;
    int raised = 0;
};

} // namespace zv::test
