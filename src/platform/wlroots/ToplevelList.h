#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace zv {

// The compositor's windows as a window list sees them, one entry per toplevel handle: its application id and
// whether it has the keyboard ("activated"). Events come one field at a time; the list answers with what it was
// told last.
class ToplevelList
{
public:
    using Id = quintptr;

    void add(Id toplevel);
    void setAppId(Id toplevel, const QString& appId);
    void setActivated(Id toplevel, bool activated);
    void remove(Id toplevel);

    // The application id of the toplevel that has the keyboard; none when no toplevel has it (the desktop's own
    // surfaces, or nothing at all), or it has announced no id.
    std::optional<QString> activeAppId() const;

private:
    QHash<Id, QString> m_appIds;
    std::optional<Id> m_active;
};

} // namespace zv
