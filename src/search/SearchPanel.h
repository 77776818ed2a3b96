#pragma once

#include "SearchModel.h"
#include "expansion/CaretSource.h"
#include "uikit/FloatingPanel.h"

#include <functional>

#include <optional>

namespace zv {

class AccessibilityQueries;
class BackgroundQueue;
class PanelPresenter;
class Scheduler;
class SearchView;
class Sound;

// The floating window in which the user finds a snippet and inserts it where they were typing. It opens below the
// caret of the focused application (or near the mouse), starts with an empty query each time, and closes as soon
// as the user chooses, cancels or clicks elsewhere. The chosen snippet goes to `insert` once the keyboard is back
// with the window that had it.
class SearchPanel : public FloatingPanel
{
    Q_OBJECT
public:
    struct Deps
    {
        const SnippetSource& library;
        Sound& sound;
        Scheduler& scheduler;
        AccessibilityQueries* queries = nullptr; // none: always at the mouse
        WindowFocus* focus = nullptr;
        // Where the caret comes from in a Wayland session; none: from `queries`.
        std::optional<CaretSource> caret = std::nullopt;
        BackgroundQueue* background = nullptr; // where a large library's index is made; none: on the main thread
    };
    explicit SearchPanel(Deps services, QWidget* parent = nullptr);

    SearchModel& model() { return m_model; }
    SearchView& view() { return *m_view; }

    // Resets the query, finds the caret, places the panel and brings it up with the keyboard.
    // Empty query, first entry selected, as each showing starts.
    void reset();
    void showPanel();
    // The hot key: hides the panel when it is visible, else shows it.
    void toggle();
    // The chosen snippet: the panel is dismissed (keyboard back to the previous window), then snippetChosen
    // announces it.
    void insertSnippet(const Snippet& snippet);

Q_SIGNALS:
    // A snippet to insert, after the panel is gone.
    void snippetChosen(const zv::Snippet& snippet);
    // The footer's way to the library window; the panel is hidden already.
    void libraryRequested();

private:
    SearchModel m_model;
    SearchView* m_view;
    PanelPresenter* m_presenter;
};

} // namespace zv
