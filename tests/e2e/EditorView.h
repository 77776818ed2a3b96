#pragma once

// mousepad's text as the end-to-end programs read it: over AT-SPI, the way a screen reader sees it.

#include "E2ESupport.h"

#include <QList>
#include <QRect>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <atspi/atspi.h>

namespace zv::e2e {

using SteadyTime = std::chrono::steady_clock::time_point;

// The application of process `pid` on the accessibility bus (a reference the caller drops), or none.
inline AtspiAccessible* accessibleApplication(qint64 pid)
{
    AtspiAccessible* found = nullptr;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    const int apps = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < apps && !found; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (app && atspi_accessible_get_process_id(app, nullptr) == pid)
            found = app;
        else if (app)
            g_object_unref(app);
    }
    g_object_unref(desktop);
    return found;
}

// mousepad's text view over AT-SPI. libatspi runs on this thread's GLib main context, which Qt's event loop
// drives, so its events arrive while waitUntil runs.
class Editor
{
public:
    ~Editor()
    {
        stopWatchingInserts();
        if (m_text)
            g_object_unref(m_text);
    }

    // The text view of the application with process id `pid`, mousepad's by default.
    bool find(qint64 pid = qEnvironmentVariable("E2E_EDITOR_PID").toLongLong())
    {
        AtspiAccessible* app = accessibleApplication(pid);
        if (!app)
            return false;
        int budget = 3000;
        if (AtspiAccessible* view = findTextView(app, 0, budget)) {
            m_text = atspi_accessible_get_text_iface(view);
            g_object_unref(view);
        }
        g_object_unref(app);
        return m_text;
    }

    QString text() const
    {
        const int count = atspi_text_get_character_count(m_text, nullptr);
        gchar* raw = atspi_text_get_text(m_text, 0, std::max(count, 0), nullptr);
        const QString text = raw ? QString::fromUtf8(raw) : QStringLiteral("<unreadable>");
        g_free(raw);
        return text;
    }

    int caret() const { return atspi_text_get_caret_offset(m_text, nullptr); }
    // Moves the caret as a click there does.
    bool setCaret(int offset) const { return atspi_text_set_caret_offset(m_text, offset, nullptr); }

    // The caret at the end of the text, on the screen: the right edge of the last character.
    QRect caretRect() const
    {
        const int at = caret();
        if (at <= 0)
            return {};
        AtspiRect* r = atspi_text_get_character_extents(m_text, at - 1, ATSPI_COORD_TYPE_SCREEN, nullptr);
        if (!r)
            return {};
        const QRect rect(r->x + r->width, r->y, 0, r->height);
        g_free(r);
        return rect;
    }

    bool becomes(const QString& text, int ms = 5000) const
    {
        return waitUntil([&] { return this->text() == text; }, ms);
    }

    // Selects all and deletes it, the user's way.
    void clear() const
    {
        focusEditor();
        xdotool({"key", "--clearmodifiers", "ctrl+a", "BackSpace"});
        ASSERT_TRUE(becomes({})) << text().toStdString();
    }

    struct Insert
    {
        QString text;
        SteadyTime received;
    };

    // Records every text insertion any application reports, with the time it arrived.
    void watchInserts()
    {
        m_listener = atspi_event_listener_new(
            [](AtspiEvent* event, void* data) {
                const SteadyTime now = std::chrono::steady_clock::now();
                auto* inserts = static_cast<QList<Insert>*>(data);
                if (G_VALUE_HOLDS_STRING(&event->any_data))
                    inserts->append({QString::fromUtf8(g_value_get_string(&event->any_data)), now});
                g_boxed_free(ATSPI_TYPE_EVENT, event);
            },
            &m_inserts, nullptr);
        atspi_event_listener_register(m_listener, "object:text-changed:insert", nullptr);
    }

    void stopWatchingInserts()
    {
        if (!m_listener)
            return;
        atspi_event_listener_deregister(m_listener, "object:text-changed:insert", nullptr);
        g_object_unref(m_listener);
        m_listener = nullptr;
    }

    QList<Insert>& inserts() { return m_inserts; }

private:
    // The editable multi-line text of the editor's window; menus are skipped (they are large and hold no text view).
    static AtspiAccessible* findTextView(AtspiAccessible* node, int depth, int& budget)
    {
        if (!node || depth > 40 || --budget < 0)
            return nullptr;
        const AtspiRole role = atspi_accessible_get_role(node, nullptr);
        // A toolkit's text view is a text; a browser's textarea an entry of many lines.
        if (role == ATSPI_ROLE_TEXT || role == ATSPI_ROLE_ENTRY) {
            AtspiStateSet* states = atspi_accessible_get_state_set(node);
            const bool view = states && atspi_state_set_contains(states, ATSPI_STATE_EDITABLE) &&
                atspi_state_set_contains(states, ATSPI_STATE_MULTI_LINE);
            if (states)
                g_object_unref(states);
            if (view)
                return static_cast<AtspiAccessible*>(g_object_ref(node));
        }
        if (role == ATSPI_ROLE_MENU_BAR || role == ATSPI_ROLE_MENU || role == ATSPI_ROLE_POPUP_MENU)
            return nullptr;
        const int children = atspi_accessible_get_child_count(node, nullptr);
        for (int i = 0; i < children; ++i) {
            AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
            AtspiAccessible* found = findTextView(child, depth + 1, budget);
            if (child)
                g_object_unref(child);
            if (found)
                return found;
        }
        return nullptr;
    }

    AtspiText* m_text = nullptr;
    AtspiEventListener* m_listener = nullptr;
    QList<Insert> m_inserts;
};

// A suite that types into mousepad: its text view found once, emptied before each test.
class EditorTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        editor = new Editor;
        ASSERT_TRUE(editor->find()) << "mousepad's text view is not on the accessibility bus";
    }
    static void TearDownTestSuite()
    {
        delete editor;
        editor = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(editor) << "no editor";
        editor->clear();
    }

    static inline Editor* editor = nullptr;
};

} // namespace zv::e2e
