#include "platform/compose/KeysymCompose.h"

#include <QtGlobal>

namespace zv {

KeysymCompose::KeysymCompose(const QByteArray& locale)
{
    m_context = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
    if (!m_context)
        return;
    m_table = xkb_compose_table_new_from_locale(m_context, locale.constData(), XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (m_table)
        m_state = xkb_compose_state_new(m_table, XKB_COMPOSE_STATE_NO_FLAGS);
}

KeysymCompose::~KeysymCompose()
{
    xkb_compose_state_unref(m_state);
    xkb_compose_table_unref(m_table);
    xkb_context_unref(m_context);
}

QByteArray KeysymCompose::composeLocale()
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            return value;
    }
    return QByteArrayLiteral("C");
}

KeysymCompose::Step KeysymCompose::feed(xkb_keysym_t keysym)
{
    m_text.clear();
    // Modifier keys and keys outside every sequence leave the table as it was.
    if (!m_state || xkb_compose_state_feed(m_state, keysym) == XKB_COMPOSE_FEED_IGNORED)
        return Step::Plain;
    switch (xkb_compose_state_get_status(m_state)) {
    case XKB_COMPOSE_NOTHING:
        return Step::Plain;
    case XKB_COMPOSE_COMPOSING:
        return Step::Composing;
    case XKB_COMPOSE_COMPOSED: {
        char buffer[64] = {};
        const int length = xkb_compose_state_get_utf8(m_state, buffer, sizeof buffer);
        m_text = QString::fromUtf8(buffer, qBound(0, length, int(sizeof buffer) - 1));
        xkb_compose_state_reset(m_state);
        return Step::Composed;
    }
    case XKB_COMPOSE_CANCELLED:
        xkb_compose_state_reset(m_state);
        return Step::Cancelled;
    }
    return Step::Plain;
}

bool KeysymCompose::isComposing() const
{
    return m_state && xkb_compose_state_get_status(m_state) == XKB_COMPOSE_COMPOSING;
}

void KeysymCompose::reset()
{
    if (m_state)
        xkb_compose_state_reset(m_state);
}

} // namespace zv
