#include "platform/x11/XkbKeyDecoder.h"

#include <QtGlobal>

#include <algorithm>
#include <memory>

namespace zv {

namespace {

constexpr int MaxTextUnits = 8;

struct StateDeleter
{
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};
using ScratchState = std::unique_ptr<xkb_state, StateDeleter>;

// A state of `keymap` holding exactly the modifiers and group of a core event's state.
ScratchState stateAtPress(xkb_keymap* keymap, unsigned eventState)
{
    ScratchState state(keymap ? xkb_state_new(keymap) : nullptr);
    if (state)
        xkb_state_update_mask(state.get(), eventState & 0xff, 0, 0, 0, 0, (eventState >> 13) & 0x3);
    return state;
}

QString fromUtf8(const char* text, int length)
{
    if (length <= 0)
        return {};
    return QString::fromUtf8(text, length).left(MaxTextUnits);
}

} // namespace

XkbKeyDecoder::XkbKeyDecoder(xkb_context* context, const QByteArray& locale)
{
    if (!context)
        return;
    m_compose = xkb_compose_table_new_from_locale(context, locale.constData(), XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (m_compose)
        m_sequence = xkb_compose_state_new(m_compose, XKB_COMPOSE_STATE_NO_FLAGS);
}

XkbKeyDecoder::~XkbKeyDecoder()
{
    xkb_compose_state_unref(m_sequence);
    xkb_compose_table_unref(m_compose);
    xkb_keymap_unref(m_keymap);
}

QByteArray XkbKeyDecoder::composeLocale()
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            return value;
    }
    return QByteArrayLiteral("C");
}

QString XkbKeyDecoder::plainText(xkb_keymap* keymap, int xKeyCode, unsigned eventState)
{
    const ScratchState state = stateAtPress(keymap, eventState);
    if (!state)
        return {};
    char buffer[64] = {};
    const int length = xkb_state_key_get_utf8(state.get(), xKeyCode, buffer, sizeof buffer);
    return fromUtf8(buffer, std::min<int>(length, sizeof buffer - 1));
}

void XkbKeyDecoder::reset()
{
    if (m_sequence)
        xkb_compose_state_reset(m_sequence);
    m_unfinished.clear();
    m_lastSequence = TapEvent::Sequence::Clear;
}

// Whether a Space press would finish the sequence begun with exactly one character, as it does after a dead key:
// tried on a state of its own.
TapEvent::Sequence XkbKeyDecoder::unfinishedSequence() const
{
    xkb_compose_state* trial = xkb_compose_state_new(m_compose, XKB_COMPOSE_STATE_NO_FLAGS);
    if (!trial)
        return TapEvent::Sequence::Open;
    for (const xkb_keysym_t keysym : m_unfinished)
        xkb_compose_state_feed(trial, keysym);
    xkb_compose_state_feed(trial, XKB_KEY_space);
    bool oneCharacter = false;
    if (xkb_compose_state_get_status(trial) == XKB_COMPOSE_COMPOSED) {
        char buffer[64] = {};
        const int length = xkb_compose_state_get_utf8(trial, buffer, sizeof buffer);
        oneCharacter = fromUtf8(buffer, std::min<int>(length, sizeof buffer - 1)).size() == 1;
    }
    xkb_compose_state_unref(trial);
    return oneCharacter ? TapEvent::Sequence::Pending : TapEvent::Sequence::Open;
}

void XkbKeyDecoder::useKeymap(xkb_keymap* keymap)
{
    if (keymap == m_keymap)
        return;
    // A sequence begun on another keymap means nothing on this one.
    reset();
    xkb_keymap_unref(m_keymap);
    m_keymap = keymap ? xkb_keymap_ref(keymap) : nullptr;
}

QString XkbKeyDecoder::textForPress(xkb_keymap* keymap, int xKeyCode, unsigned eventState)
{
    useKeymap(keymap);
    m_lastSequence = TapEvent::Sequence::Clear;
    if (!m_sequence)
        return plainText(keymap, xKeyCode, eventState);
    const ScratchState state = stateAtPress(keymap, eventState);
    if (!state)
        return {};
    const xkb_keysym_t keysym = xkb_state_key_get_one_sym(state.get(), xKeyCode);
    // Modifier keys and other keys outside every sequence are ignored by the table and leave it as it was.
    if (xkb_compose_state_feed(m_sequence, keysym) == XKB_COMPOSE_FEED_IGNORED) {
        if (!m_unfinished.empty())
            m_lastSequence = TapEvent::Sequence::Unchanged;
        return plainText(keymap, xKeyCode, eventState);
    }
    switch (xkb_compose_state_get_status(m_sequence)) {
    case XKB_COMPOSE_NOTHING:
        m_unfinished.clear();
        return plainText(keymap, xKeyCode, eventState);
    case XKB_COMPOSE_COMPOSED: {
        char buffer[64] = {};
        const int length = xkb_compose_state_get_utf8(m_sequence, buffer, sizeof buffer);
        xkb_compose_state_reset(m_sequence);
        m_unfinished.clear();
        return fromUtf8(buffer, std::min<int>(length, sizeof buffer - 1));
    }
    case XKB_COMPOSE_COMPOSING:
        m_unfinished.push_back(keysym);
        m_lastSequence = unfinishedSequence();
        return {};
    case XKB_COMPOSE_CANCELLED:
        // As the X input method does: a key that breaks a sequence is dropped with it.
        xkb_compose_state_reset(m_sequence);
        m_unfinished.clear();
        return {};
    }
    return {};
}

} // namespace zv
