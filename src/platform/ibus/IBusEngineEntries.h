#pragma once

#include "platform/EngineInputSources.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// What XKB's rules file says of its layouts: the name people know them by and the language they are for.
class XkbLayoutCatalog
{
public:
    struct Info
    {
        QString description; // "English (US)", "German (no dead keys)"
        QString language; // ISO 639, "eng"; empty when the rules name none
    };

    // The rules file's XML (evdev.xml); an unreadable file gives an empty catalog.
    static XkbLayoutCatalog fromRulesXml(const QByteArray& xml);
    // The rules of this system (/usr/share/X11/xkb/rules/evdev.xml).
    static XkbLayoutCatalog system();

    std::optional<Info> find(const XkbLayout& layout) const;

private:
    QHash<QString, Info> m_infos;
};

// One input source the engine offers IBus: the same engine under another name, with a keyboard layout that IBus
// (or GNOME) applies while it is chosen. IBus shows one engine at a time, and the engine must not take the
// user's own layout away, so there is one entry per layout the user has, and one that keeps whatever layout was
// on before it.
struct IBusEngineEntry
{
    QString name;
    QString longName;
    QString layout; // "default": the layout in use stays
    QString variant;
    QString language;

    bool operator==(const IBusEngineEntry&) const = default;
};

namespace IBusEngineEntries {

using engine_input_sources::baseName;
inline const QString displayName = QStringLiteral("Lumeno Zivadari");

// The layouts the user types with (engine_input_sources::userLayouts), read from this computer: the desktop's list
// when it has one, else XKB_DEFAULT_LAYOUT and XKB_DEFAULT_VARIANT (how wlroots compositors are told the layout),
// else /etc/default/keyboard.
QList<XkbLayout> userLayouts(const InputSources* desktopSources);

// The entry that keeps the current layout, then one per layout, named "Lumeno Zivadari (German, no dead keys)".
QList<IBusEngineEntry> entries(const QString& base, const QString& display, const QList<XkbLayout>& layouts,
                               const XkbLayoutCatalog& catalog);
// The entries as IBus reads them from a program that a component file names in <engines exec="...">.
QByteArray enginesXml(const QList<IBusEngineEntry>& entries);
// The entries for the layouts of this computer's user, as enginesXml.
QByteArray userEnginesXml(const InputSources* desktopSources);

} // namespace IBusEngineEntries

} // namespace zv
