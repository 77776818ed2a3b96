#include "platform/x11/PasteChordSpacing.h"

#include <QFile>

namespace zv {

unsigned long PasteChordSpacing::delayBeforeChord(double now, const std::function<qint64()>& frontProcess)
{
    if (m_lastPress < 0 || now - m_lastPress >= Window || !frontProcess)
        return 0;
    const qint64 pid = frontProcess();
    return pid > 0 && runsQtWebEngine(pid) ? Delay : 0;
}

bool PasteChordSpacing::runsQtWebEngine(qint64 pid)
{
    if (const auto known = m_webEngine.constFind(pid); known != m_webEngine.constEnd())
        return *known;
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    // Unreadable (another user's process, gone): taken as none, as before.
    const bool webEngine = maps.open(QIODevice::ReadOnly) && mapsShowQtWebEngine(maps.readAll());
    m_webEngine.insert(pid, webEngine);
    return webEngine;
}

bool PasteChordSpacing::mapsShowQtWebEngine(QByteArrayView maps)
{
    return maps.contains("/libQt6WebEngineCore.so");
}

} // namespace zv
