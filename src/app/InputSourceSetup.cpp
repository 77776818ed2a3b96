#include "InputSourceSetup.h"

#include "platform/EngineInputSources.h"
#include "platform/InputMethodEngine.h"
#include "platform/InputSources.h"

#include <QStringList>

namespace zv {

InputSourceSetup::Desktop InputSourceSetup::desktopFrom(const QString& currentDesktop)
{
    const QStringList names = currentDesktop.toUpper().split(u':');
    if (names.contains(QStringLiteral("GNOME")))
        return Desktop::Gnome;
    if (names.contains(QStringLiteral("KDE")))
        return Desktop::Kde;
    return Desktop::Other;
}

InputSourceSetup::InputSourceSetup(InputMethodEngine* engine, InputSources* sources, Desktop desktop,
                                   QString keyboardDefaults)
    : m_engine(engine)
    , m_sources(sources)
    , m_desktop(desktop)
    , m_keyboardDefaults(std::move(keyboardDefaults))
{
    if (m_engine)
        connect(m_engine, &InputMethodEngine::changed, this, &InputSourceSetup::changed);
    if (m_sources)
        connect(m_sources, &InputSources::changed, this, &InputSourceSetup::changed);
}

bool InputSourceSetup::isRunning() const
{
    return m_engine && m_engine->isRunning();
}

bool InputSourceSetup::isChosen() const
{
    return m_engine && m_engine->isChosen();
}

bool InputSourceSetup::isUnlisted() const
{
    return isRunning() && !m_engine->isListed();
}

bool InputSourceSetup::canAdd() const
{
    return m_desktop == Desktop::Gnome && m_sources && m_sources->available();
}

bool InputSourceSetup::isAdded() const
{
    return canAdd() && engine_input_sources::hasEngineSource(m_sources->sources(), engine_input_sources::baseName);
}

bool InputSourceSetup::add()
{
    if (!canAdd())
        return false;
    return m_sources->setSources(engine_input_sources::withEngineSource(
        m_sources->sources(), engine_input_sources::baseName, m_keyboardDefaults));
}

} // namespace zv
