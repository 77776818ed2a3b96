#include "platform/canberra/CanberraSound.h"

#include <canberra.h>

namespace zv {

CanberraSound::CanberraSound()
{
    if (ca_context_create(&m_context) != CA_SUCCESS)
        m_context = nullptr;
    else
        ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, "Lumeno Zivadari", nullptr);
}

CanberraSound::~CanberraSound()
{
    if (m_context)
        ca_context_destroy(m_context);
}

QString CanberraSound::eventId(const QString& name)
{
    // The short light chime of a finished expansion is the theme's message sound.
    if (name == QLatin1String("Tink"))
        return QStringLiteral("message");
    return name;
}

bool CanberraSound::play(const QString& name)
{
    if (!m_context || name.isEmpty())
        return false;
    const QByteArray id = eventId(name).toUtf8();
    return ca_context_play(m_context, 0, CA_PROP_EVENT_ID, id.constData(), nullptr) == CA_SUCCESS;
}

} // namespace zv
