#pragma once

#include "expansion/CaretSource.h"
#include "expansion/CaretSpace.h"

#include <QObject>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class QElapsedTimer;

namespace zv {

class AccessibilityQueries;
class WindowFocus;
class FloatingPanel;
class Scheduler;

// Brings a floating panel up where the user is typing: asks for the caret of the focused application and places
// the panel below it, or near the mouse when no caret is found or the answer takes longer than `caretWait`. A caret
// that comes after the wait (a busy machine, a slow application) still moves the open panel below it.
class PanelPresenter : public QObject
{
    Q_OBJECT
public:
    // The caret takes three accessibility calls (focused element, selection, bounds), each bounded by the 0.25 s
    // messaging time-out; a slow but answering application still gets its caret.
    static constexpr double caretWait = 0.75;

    // `queries` may be null: the panel then always opens at the mouse. `focus` tells where the window typed into
    // lies, against which the caret is scaled and checked; without it the caret is taken as it comes.
    PanelPresenter(FloatingPanel& panel, Scheduler& scheduler, AccessibilityQueries* queries,
                   const WindowFocus* focus = nullptr);
    // The caret from `caret`: the accessibility queries as above, the input method's caret at once (the field
    // told it before the panel was asked for), or none at all, the panel then in the middle of the screen.
    PanelPresenter(FloatingPanel& panel, Scheduler& scheduler, CaretSource caret, const WindowFocus* focus = nullptr);
    ~PanelPresenter() override;

    void open();

Q_SIGNALS:
    // The panel is up: its owner gives the keyboard to its field.
    void presented();

private:
    // Asks for the caret; when the answer is none and `again`, asks once more while the wait lasts.
    void askForCaret(quint64 opening, const CaretSpace& space, std::shared_ptr<QElapsedTimer> asked, bool again);
    void present(const std::optional<QRectF>& caret);
    // Nowhere to anchor it: in the middle of the screen, where a Wayland compositor puts a fixed-size window too.
    void presentCentred();
    // The wait ran out: the panel opens at the mouse while the caret is still asked for.
    void presentWhileAsking();

    FloatingPanel& m_panel;
    Scheduler& m_scheduler;
    CaretSource m_caret;
    AccessibilityQueries* m_queries;
    const WindowFocus* m_focus;
    quint64 m_opening = 0; // which opening an answer belongs to
    quint64 m_fallbackTimer = 0;
    bool m_shownWhileAsking = false; // the current opening is up at the mouse, its caret still awaited
};

} // namespace zv
