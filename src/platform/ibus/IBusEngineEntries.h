#pragma once

#include "platform/InputSources.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// A keyboard layout as XKB names it: "de" with the variant "nodeadkeys", written "de+nodeadkeys".
struct XkbLayout
{
    QString layout;
    QString variant;

    QString id() const;
    static XkbLayout fromId(const QString& id);
    bool operator==(const XkbLayout&) const = default;
};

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

inline const QString baseName = QStringLiteral("lumeno-zivadari");
inline const QString displayName = QStringLiteral("Lumeno Zivadari");

// The layouts the user types with: the keyboard layouts among the desktop's input sources, else the system's
// keyboard configuration (/etc/default/keyboard, as Debian writes it), else US English. Duplicates are dropped.
QList<XkbLayout> userLayouts(const QList<InputSource>& desktopSources, const QString& keyboardDefaults);
// The same, read from this computer: the desktop's list when it has one, else XKB_DEFAULT_LAYOUT and
// XKB_DEFAULT_VARIANT (how wlroots compositors are told the layout), else /etc/default/keyboard.
QList<XkbLayout> userLayouts(const InputSources* desktopSources);

// The engine's name for one layout: "lumeno-zivadari:de+nodeadkeys".
QString engineName(const QString& base, const XkbLayout& layout);
// The entry that keeps the current layout, then one per layout, named "Lumeno Zivadari (German, no dead keys)".
QList<IBusEngineEntry> entries(const QString& base, const QString& display, const QList<XkbLayout>& layouts,
                               const XkbLayoutCatalog& catalog);
// The entries as IBus reads them from a program that a component file names in <engines exec="...">.
QByteArray enginesXml(const QList<IBusEngineEntry>& entries);
// The entries for the layouts of this computer's user, as enginesXml.
QByteArray userEnginesXml(const InputSources* desktopSources);

// Whether one of the engine's entries is among the desktop's sources.
bool hasEngineSource(const QList<InputSource>& sources, const QString& base);
// The desktop's sources with the engine's entry for the user's first layout added after that layout, so the
// user's own sources keep their order and their place; unchanged when an entry of the engine is there already.
QList<InputSource> withEngineSource(const QList<InputSource>& sources, const QString& base,
                                    const QString& keyboardDefaults = {});

} // namespace IBusEngineEntries

} // namespace zv
