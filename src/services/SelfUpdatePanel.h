#pragma once

namespace zv {

// The update's small floating progress panel; the windowing layer implements it over SelfUpdate's progress,
// with its Cancel and Restart buttons calling SelfUpdate::cancel and SelfUpdate::restart.
class SelfUpdatePanel
{
public:
    virtual ~SelfUpdatePanel() = default;
    virtual void open() = 0;
    virtual void close() = 0;
    // Makes the open panel key and brings it to the front.
    virtual void raise() = 0;
};

} // namespace zv
