#pragma once

// A screen reader's walk over a program's accessibility tree.

#include "EditorView.h"

#include <QSet>
#include <QString>

#include <atspi/atspi.h>

namespace zv::e2e {

// A screen reader's walk over the program's accessibility tree: each node's name, role, states and children, each
// in a call of its own with the cache off, so the program changes between the calls as it does under a reader.
// Each node is also asked for the child just past the last one counted, as a reader does whose count was read
// before a change.
class TreeWalk
{
public:
    explicit TreeWalk(qint64 pid)
        : m_pid(pid)
    { }

    // One walk of the whole tree; false when the program is not on the bus.
    bool run()
    {
        AtspiAccessible* app = accessibleApplication(m_pid);
        if (!app)
            return false;
        atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
        int budget = 5000;
        visit(app, 0, budget);
        g_object_unref(app);
        ++m_walks;
        return true;
    }

    int walks() const { return m_walks; }
    bool saw(const QString& name) const { return m_names.contains(name); }

private:
    void visit(AtspiAccessible* node, int depth, int& budget)
    {
        if (--budget < 0 || depth > 40)
            return;
        if (gchar* name = atspi_accessible_get_name(node, nullptr)) {
            m_names.insert(QString::fromUtf8(name));
            g_free(name);
        }
        atspi_accessible_get_role(node, nullptr);
        if (AtspiStateSet* states = atspi_accessible_get_state_set(node))
            g_object_unref(states);
        const int count = atspi_accessible_get_child_count(node, nullptr);
        for (int i = 0; i <= count; ++i) {
            AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
            if (!child)
                continue;
            if (i < count)
                visit(child, depth + 1, budget);
            g_object_unref(child);
        }
    }

    qint64 m_pid;
    int m_walks = 0;
    QSet<QString> m_names;
};

} // namespace zv::e2e
