#include "platform/x11/X11RecordDecoder.h"

#include "platform/KeyCodes.h"

#include <X11/X.h>

#include <cstring>

namespace zv {

namespace {

bool isClick(int button)
{
    // Buttons 4 to 7 are the scroll wheel's steps, not clicks.
    return button < 4 || button > 7;
}

} // namespace

quint64 X11RecordDecoder::flagsOfState(unsigned state)
{
    quint64 flags = 0;
    if (state & ShiftMask)
        flags |= keys::ShiftFlag;
    if (state & ControlMask)
        flags |= keys::CtrlFlag;
    if (state & Mod1Mask)
        flags |= keys::AltFlag;
    if (state & Mod4Mask)
        flags |= keys::SuperFlag;
    return flags;
}

namespace {

bool isUndelayed(const unsigned char* delay)
{
    return !delay[0] && !delay[1] && !delay[2] && !delay[3];
}

} // namespace

std::optional<X11RecordDecoder::Press> X11RecordDecoder::decode(Category category, unsigned long idBase,
                                                                const unsigned char* data, unsigned long length)
{
    if (category == Category::FromClient) {
        if (length < 4 || data[0] != m_xtestOpcode || idBase != m_ownIdBase)
            return std::nullopt;
        if (data[1] == compareCursorRequest)
            return Press {Press::Kind::Mark, 0, 0, true};
        // xXTestFakeInputReq: opcode, minor opcode, length, the event type, the key code, 2 unused bytes, then the
        // delay. A delayed request is recorded twice: once when the server puts it off, and again with the delay
        // cleared when it carries it out. Only the second causes a press.
        if (length >= 12 && data[1] == fakeInputRequest && data[4] == KeyPress && isUndelayed(data + 8))
            ++m_ownPending[data[5]];
        return std::nullopt;
    }
    if (length < 32)
        return std::nullopt;
    const int type = data[0] & 0x7f;
    const int detail = data[1];
    // The device event's state field sits at byte 28.
    quint16 state = 0;
    std::memcpy(&state, data + 28, sizeof state);
    if (type == KeyPress) {
        const bool own = m_ownPending[detail] > 0;
        if (own)
            --m_ownPending[detail];
        return Press {Press::Kind::Key, detail, state, own};
    }
    if (type == ButtonPress && isClick(detail))
        return Press {Press::Kind::Click, 0, state, false};
    return std::nullopt;
}

} // namespace zv
