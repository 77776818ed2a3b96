#pragma once

namespace zv {

// Some applications take a key press that the server stamps with the same time as the release of the same key just
// before it for that key's autorepeat, and drop it: LibreOffice's own X11 interface takes one or two of four Delete
// presses posted at once. A press that follows the release of the same key goes out with XTEST's delay: the server
// carries it out, and stamps it, a millisecond later, while the posting process goes on at once. Waiting in the
// process instead would not do: a busy server handles requests that came apart in one go, at one time.
class RepeatedKeySpacing
{
public:
    // Milliseconds: the least after which the server's time has moved on.
    static constexpr unsigned long Delay = 1;

    // The XTEST delay for the next event posted, a press (`down`) or release of `xKeyCode`.
    unsigned long delayBefore(int xKeyCode, bool down)
    {
        const bool again = down && xKeyCode == m_lastReleased;
        m_lastReleased = down ? 0 : xKeyCode;
        return again ? Delay : 0;
    }

private:
    int m_lastReleased = 0;
};

} // namespace zv
