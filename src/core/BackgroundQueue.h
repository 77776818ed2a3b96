#pragma once

#include <functional>

namespace zv {

// Work that must not hold up the main thread (sealing and writing megabytes), run elsewhere one job after the
// other in the order given, each followed by its completion back on the main thread, in the same order.
class BackgroundQueue
{
public:
    virtual ~BackgroundQueue() = default;
    virtual void run(std::function<void()> work, std::function<void()> done) = 0;
    // Returns once every job given so far has run (their completions may still be on their way).
    virtual void waitForAll() = 0;
};

} // namespace zv
