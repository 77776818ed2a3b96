#pragma once

#include "platform/InputSources.h"

#include <QList>
#include <QString>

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

// The program's input method engine as entries of the desktop's list of input sources: one entry per keyboard
// layout of the user, named after the layout ("lumeno-zivadari:de+nodeadkeys"), and one named `baseName` alone
// that keeps whatever layout is on. The engine offers these names to its framework; the welcome guide adds one to
// the desktop's list.
namespace engine_input_sources {

inline const QString baseName = QStringLiteral("lumeno-zivadari");

// The layouts the user types with: the keyboard layouts among the desktop's input sources, else the system's
// keyboard configuration (/etc/default/keyboard, as Debian writes it), else US English. Duplicates are dropped.
QList<XkbLayout> userLayouts(const QList<InputSource>& desktopSources, const QString& keyboardDefaults);

// The engine's name for one layout: "lumeno-zivadari:de+nodeadkeys".
QString engineName(const QString& base, const XkbLayout& layout);

// Whether one of the engine's entries is among the desktop's sources.
bool hasEngineSource(const QList<InputSource>& sources, const QString& base);
// The desktop's sources with the engine's entry for the user's first layout added after that layout, so the
// user's own sources keep their order and their place; unchanged when an entry of the engine is there already.
QList<InputSource> withEngineSource(const QList<InputSource>& sources, const QString& base,
                                    const QString& keyboardDefaults = {});

} // namespace engine_input_sources

} // namespace zv
