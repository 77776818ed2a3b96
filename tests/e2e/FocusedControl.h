#pragma once

// The control that has the keyboard focus, as the accessibility bus tells it, and Tab moving it on.

#include "E2ESupport.h"
#include "EditorView.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

#include <atspi/atspi.h>

namespace zv::e2e {

// The keyboard focus as the user sees it: the control that has the keyboard, as the accessibility bus says, and
// the ring the kit draws around its painted controls in the accent colour, as the screen shows it.
struct FocusedControl
{
    QString name;
    AtspiRole role = ATSPI_ROLE_INVALID;
    bool checked = false;
    QRect extents; // on the screen

    bool is(const QString& wanted, AtspiRole wantedRole) const { return name == wanted && role == wantedRole; }
    std::string describe() const
    {
        gchar* roleName = atspi_role_get_name(role);
        const std::string text = QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
                                     .arg(QString::fromUtf8(roleName ? roleName : "?"), name)
                                     .arg(extents.x())
                                     .arg(extents.y())
                                     .arg(extents.width())
                                     .arg(extents.height())
                                     .toStdString();
        g_free(roleName);
        return text;
    }
    bool operator==(const FocusedControl&) const = default;
};

// The showing node of `node`'s tree that has the keyboard focus, or none; hidden pages are skipped whole.
inline AtspiAccessible* findFocused(AtspiAccessible* node, int depth, int& budget)
{
    if (--budget < 0 || depth > 40)
        return nullptr;
    AtspiStateSet* states = atspi_accessible_get_state_set(node);
    const bool showing = depth == 0 || (states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING));
    const bool focused = states && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
    if (states)
        g_object_unref(states);
    if (focused && depth > 0)
        return static_cast<AtspiAccessible*>(g_object_ref(node));
    if (!showing)
        return nullptr;
    const int children = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < children; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        if (!child)
            continue;
        AtspiAccessible* found = findFocused(child, depth + 1, budget);
        g_object_unref(child);
        if (found)
            return found;
    }
    return nullptr;
}

// What the accessibility bus tells of `node`: its name, role, checked state and place on the screen.
inline FocusedControl controlOf(AtspiAccessible* node)
{
    FocusedControl control;
    gchar* name = atspi_accessible_get_name(node, nullptr);
    control.name = QString::fromUtf8(name ? name : "");
    g_free(name);
    control.role = atspi_accessible_get_role(node, nullptr);
    if (AtspiStateSet* states = atspi_accessible_get_state_set(node)) {
        control.checked = atspi_state_set_contains(states, ATSPI_STATE_CHECKED);
        g_object_unref(states);
    }
    if (AtspiComponent* component = atspi_accessible_get_component_iface(node)) {
        if (AtspiRect* r = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr)) {
            control.extents = QRect(r->x, r->y, r->width, r->height);
            g_free(r);
        }
        g_object_unref(component);
    }
    return control;
}

// The control of process `pid` that has the keyboard focus, read afresh: the focus moves between two reads.
inline std::optional<FocusedControl> focusedControl(qint64 pid)
{
    AtspiAccessible* app = accessibleApplication(pid);
    if (!app)
        return std::nullopt;
    atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
    int budget = 5000;
    AtspiAccessible* node = findFocused(app, 0, budget);
    g_object_unref(app);
    if (!node)
        return std::nullopt;
    const FocusedControl control = controlOf(node);
    g_object_unref(node);
    return control;
}

// Presses Tab and waits until the focus has left `from` for another control; that control, or none in time.
inline std::optional<FocusedControl> tabFrom(qint64 pid, const std::optional<FocusedControl>& from)
{
    xdotool({"key", "Tab"});
    std::optional<FocusedControl> now;
    waitUntil([&] { return (now = focusedControl(pid)) && now != from; }, 5000);
    return now != from ? now : std::nullopt;
}

// Presses Tab until the control of `role` named `name` has the keyboard, at most `tabs` times; that control, or none,
// with what the focus passed on the way in `passed`.
inline std::optional<FocusedControl> tabTo(qint64 pid, const QString& name, AtspiRole role, QStringList& passed,
                                           int tabs = 40)
{
    std::optional<FocusedControl> focused = focusedControl(pid);
    for (int i = 0; i < tabs && !(focused && focused->is(name, role)); ++i) {
        focused = tabFrom(pid, focused);
        if (!focused)
            return std::nullopt;
        passed << QString::fromStdString(focused->describe());
    }
    return focused && focused->is(name, role) ? focused : std::nullopt;
}

// Every element of `node`'s tree that says it has the focus, in `found`; the children of hidden elements are
// skipped, since a hidden page is not met, but every item of a shown list is asked.
inline void collectFocused(AtspiAccessible* node, int depth, int& budget, std::vector<FocusedControl>& found)
{
    if (--budget < 0 || depth > 40)
        return;
    AtspiStateSet* states = atspi_accessible_get_state_set(node);
    const bool showing = depth == 0 || (states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING));
    const bool focused = states && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
    if (states)
        g_object_unref(states);
    if (focused && depth > 0)
        found.push_back(controlOf(node));
    if (!showing)
        return;
    const int children = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < children; ++i) {
        if (AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr)) {
            collectFocused(child, depth + 1, budget, found);
            g_object_unref(child);
        }
    }
}

// Every element of process `pid` that says it has the focus, read afresh.
inline std::vector<FocusedControl> focusedElements(qint64 pid)
{
    std::vector<FocusedControl> found;
    AtspiAccessible* app = accessibleApplication(pid);
    if (!app)
        return found;
    atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
    int budget = 8000;
    collectFocused(app, 0, budget, found);
    g_object_unref(app);
    return found;
}

inline std::string describe(const std::vector<FocusedControl>& controls)
{
    std::string text;
    for (const FocusedControl& control : controls)
        text += (text.empty() ? "" : ", ") + control.describe();
    return text.empty() ? "none" : text;
}

} // namespace zv::e2e
