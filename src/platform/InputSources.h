#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace zv {

// One entry of the desktop's list of input sources: a keyboard layout ("xkb", "de+nodeadkeys") or an input
// method engine ("ibus", "lumeno-zivadari:us").
struct InputSource
{
    QString type;
    QString id;

    bool operator==(const InputSource&) const = default;
};

// The desktop's own list of input sources, where it keeps one the user edits in its settings (GNOME's
// org.gnome.desktop.input-sources). The first entries of the list are the user's; programs only add to it.
class InputSources : public QObject
{
    Q_OBJECT
public:
    // Whether this desktop keeps such a list.
    virtual bool available() const = 0;
    virtual QList<InputSource> sources() const = 0;
    // Replaces the list; false when the desktop did not take it.
    virtual bool setSources(const QList<InputSource>& sources) = 0;

Q_SIGNALS:
    // After sources() may answer differently: the user edited the list in the desktop's settings, or setSources
    // wrote it.
    void changed();
};

} // namespace zv
