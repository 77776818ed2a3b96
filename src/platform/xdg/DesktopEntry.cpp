#include "DesktopEntry.h"

namespace zv {

DesktopEntry DesktopEntry::parse(const QString& text, const QString& group)
{
    DesktopEntry entry;
    bool inGroup = false;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            inGroup = trimmed.sliced(1, trimmed.size() - 2) == group;
            continue;
        }
        const qsizetype equals = trimmed.indexOf(u'=');
        if (inGroup && equals > 0)
            entry.m_values.insert(trimmed.left(equals).trimmed().toString(),
                                  trimmed.sliced(equals + 1).trimmed().toString());
    }
    return entry;
}

std::optional<QString> DesktopEntry::value(const QString& key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

bool DesktopEntry::boolean(const QString& key, bool fallback) const
{
    const std::optional<QString> raw = value(key);
    if (raw == QLatin1String("true"))
        return true;
    if (raw == QLatin1String("false"))
        return false;
    return fallback;
}

} // namespace zv
