#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace zv {

// The keys of one group of a desktop entry file (the freedesktop.org Desktop Entry format): "[Group]" headers,
// "Key=Value" lines with blanks around "=" ignored, "#" comments. Values are kept as written (no unescaping).
class DesktopEntry
{
public:
    static DesktopEntry parse(const QString& text, const QString& group = QStringLiteral("Desktop Entry"));

    std::optional<QString> value(const QString& key) const;
    // A boolean key as written ("true" or "false"); `fallback` when it is absent or neither.
    bool boolean(const QString& key, bool fallback) const;

private:
    QHash<QString, QString> m_values;
};

} // namespace zv
