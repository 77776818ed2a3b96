#pragma once

#include <QtGlobal>

#include <array>
#include <optional>

namespace zv {

// Reads what the RECORD extension delivers: device key and button presses, the XTEST FakeInput requests by which a
// press can be told to be ours (made on the connection whose client id base is `ownIdBase`), and our own XTEST
// CompareCursor requests, which mark a point in the recording.
class X11RecordDecoder
{
public:
    // The XTEST requests the recording takes in (xtestproto.h needs the server-side protocol types).
    static constexpr int compareCursorRequest = 1;
    static constexpr int fakeInputRequest = 2;

    // The categories of XRecordInterceptData that carry protocol data.
    enum class Category { FromServer, FromClient };

    struct Press
    {
        // Mark: our marking request has come through, and with it everything recorded before it.
        enum class Kind { Key, Click, Mark };
        Kind kind = Kind::Key;
        int xKeyCode = 0; // keys only
        unsigned state = 0; // modifiers (bits 0-7) and XKB group (bits 13-14) at the press
        bool own = false;

        bool operator==(const Press&) const = default;
    };

    X11RecordDecoder(int xtestOpcode, unsigned long ownIdBase)
        : m_xtestOpcode(xtestOpcode)
        , m_ownIdBase(ownIdBase)
    { }

    // A key or button press, when `data` (in this client's byte order) is one; nothing for anything else.
    std::optional<Press> decode(Category category, unsigned long idBase, const unsigned char* data,
                                unsigned long length);
    void reset() { m_ownPending.fill(0); }

    // Modifier flags of a core event state: Ctrl, Alt (Mod1), Super (Mod4) and Shift.
    static quint64 flagsOfState(unsigned state);

private:
    int m_xtestOpcode;
    unsigned long m_ownIdBase;
    std::array<int, 256> m_ownPending {}; // our FakeInput key presses whose device events have not come yet
};

} // namespace zv
