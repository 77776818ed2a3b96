#pragma once

#include "platform/DesktopNotifications.h"

#include <QList>

namespace zv::test {

// A desktop whose notification server answers at once (or, without `server`, that has none): keeps every notice
// shown, with the id it replaced; click() is the user clicking one.
class FakeDesktopNotifications final : public DesktopNotifications
{
public:
    struct Shown
    {
        Notice notice;
        quint32 replaces = 0;
        quint32 id = 0;
    };

    void show(const Notice& notice, quint32 replaces, std::function<void(quint32 id)> answer) override
    {
        const quint32 id = !server ? 0 : replaces ? replaces : ++m_lastId;
        if (id)
            shown.append({notice, replaces, id});
        if (answer)
            answer(id);
    }
    void click(quint32 id) { Q_EMIT activated(id); }

    bool server = true;
    QList<Shown> shown;

private:
    quint32 m_lastId = 0;
};

} // namespace zv::test
