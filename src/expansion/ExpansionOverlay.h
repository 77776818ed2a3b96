#pragma once

#include "CaretInfo.h"
#include "CaretSpace.h"
#include "ExpansionScene.h"
#include "core/Scheduler.h"
#include "platform/AccessibilityQueries.h"
#include "platform/Compositor.h"
#include "platform/DesktopSettings.h"
#include "preferences/ExpansionEffect.h"

#include <QFont>
#include <QObject>
#include <QPointer>

#include <optional>

namespace zv {

class OverlayPanel;

// Plays an insertion effect at the caret of another application while the pipeline pastes the text. It decides
// whether there is an overlay at all, finds the caret off the main thread, and keeps at most one effect playing.
class ExpansionOverlay final : public QObject
{
    Q_OBJECT
public:
    // `desktop` says whether the desktop is dark now (none: light); `focus` which window has the keyboard, whose
    // geometry tells the pixels its application reports in (none: device pixels, unchecked).
    ExpansionOverlay(AccessibilityQueries& queries, Scheduler& scheduler, const Compositor& compositor,
                     const DesktopSettings* desktop, const WindowFocus* focus = nullptr, QObject* parent = nullptr);
    ~ExpansionOverlay() override;

    // Starts the effect for `text` (the expanded plain text being inserted) at the typed `abbreviation` (empty
    // from the search panel) and returns at once. Nothing is shown for a text over the limits, without a
    // compositing manager (no see-through window), or when the caret is not found within the deadline.
    void show(ExpansionEffect effect, const QString& text, const QString& abbreviation);

    // Starts the effect at a caret known already, `caret` in window coordinates: the input method's, which lies
    // after the abbreviation still in the field. Nothing re-measures the lines afterwards, since only the
    // accessibility queries could, and they do not give screen places there.
    void showAtCaret(ExpansionEffect effect, const QString& text, const QString& abbreviation, const QRectF& caret);
    // What showAtCaret draws from: the abbreviation's place, as wide as it is in the font for the caret's height,
    // ending at the caret.
    static CaretInfo caretAfterAbbreviation(const QRectF& caret, const QString& abbreviation, double dotsPerInch);

    // The effect playing now, if any.
    OverlayPanel* current() const;

    // The scene of `text` as the overlay draws it at `caret` (window coordinates).
    static ExpansionScene makeScene(const QString& text, const QString& abbreviation, const QFont& font,
                                    double lineHeight, const CaretInfo& caret, bool dark);
    // The caret's own font when it is installed, else the desktop's; sized in pixels from the caret's point size
    // at `dotsPerInch`, or from the line height when the size is unknown.
    static QFont overlayFont(const CaretInfo& caret, double lineHeight, double dotsPerInch);
    // The application's accessibility coordinates → window coordinates; nothing when the caret does not lie in the
    // focused window. `sourceScale` is that application's (CaretSpace::sourceScale).
    static std::optional<CaretInfo> windowCaret(CaretInfo caret, const CaretSpace& space, double sourceScale);

private:
    void present(ExpansionEffect effect, const QString& text, const QString& abbreviation, const CaretInfo& caret,
                 bool seeThrough, const CaretSpace& space, bool realign = true);
    // The checks that allow an effect now: the text within the limits, and a see-through window where it needs one.
    bool mayShow(ExpansionEffect effect, const QString& text, bool seeThrough) const;

    AccessibilityQueries& m_queries;
    Scheduler& m_scheduler;
    const Compositor& m_compositor;
    const DesktopSettings* m_desktop;
    const WindowFocus* m_focus;
    QPointer<OverlayPanel> m_current;
};

} // namespace zv
