#pragma once

#include "ClipboardPanelModel.h"
#include "expansion/CaretSource.h"
#include "uikit/FloatingPanel.h"

#include <optional>

namespace zv {

class AccessibilityQueries;
class ClipboardHistory;
class ClipboardHistoryView;
class Clock;
class PanelPresenter;
class Scheduler;

// The floating panel of the clipboard history: opens near the caret of the focused application with an empty
// query and the first item selected, and pastes the chosen item there a moment after it has closed and the
// keyboard is back with that application.
class ClipboardHistoryPanel : public FloatingPanel
{
    Q_OBJECT
public:
    struct Deps
    {
        ClipboardHistory& history;
        Scheduler& scheduler;
        const Clock& clock;
        AccessibilityQueries* queries = nullptr; // none: always at the mouse
        WindowFocus* focus = nullptr;
        // Where the caret comes from in a Wayland session; none: from `queries`.
        std::optional<CaretSource> caret = std::nullopt;
    };
    // Between the panel closing and the paste: the keyboard must be back with the other application first.
    static constexpr double pasteDelay = 0.08;

    explicit ClipboardHistoryPanel(Deps services, QWidget* parent = nullptr);
    ~ClipboardHistoryPanel() override;

    ClipboardPanelModel& model() { return m_model; }
    ClipboardHistoryView& view() { return *m_view; }

    // Empty query, first entry selected, as each showing starts.
    void reset();
    void showPanel();
    void toggle();
    // Dismisses the panel at once, then pastes the item after the delay.
    void pasteAfterClose(const ClipboardItem& item);

private:
    Deps m_services;
    ClipboardPanelModel m_model;
    ClipboardHistoryView* m_view;
    PanelPresenter* m_presenter;
    quint64 m_pasteTimer = 0;
};

} // namespace zv
