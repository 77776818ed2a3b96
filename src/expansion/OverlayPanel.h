#pragma once

#include "CaretInfo.h"
#include "CaretSpace.h"
#include "ExpansionScene.h"
#include "OverlayLayout.h"
#include "core/Scheduler.h"
#include "platform/AccessibilityQueries.h"
#include "preferences/ExpansionEffect.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class OverlayView;

// Where the lines the application reports go in window coordinates: the desktop's space and the application's scale.
struct OverlayMapping
{
    CaretSpace space;
    double sourceScale = 1;
};

// One played insertion effect: its window, its frame clock and the checks that move the drawn lines onto the lines
// the other application really laid out. Made and owned by ExpansionOverlay; `caret` is in window coordinates.
class OverlayPanel final : public QObject
{
    Q_OBJECT
public:
    static constexpr double frameInterval = 1.0 / 60;

    OverlayPanel(Scheduler& scheduler, AccessibilityQueries& queries, ExpansionEffect effect, QString text,
                 CaretInfo caret, OverlayMapping mapping, const ExpansionScene& scene,
                 const OverlayLayout::PanelGeometry& geometry, bool seeThrough = true, QObject* parent = nullptr);
    ~OverlayPanel() override;

    ExpansionEffect effect() const { return m_effect; }
    const QString& text() const { return m_text; }
    const CaretInfo& caret() const { return m_caret; }
    bool isAligned() const { return m_aligned; }
    bool isPlaying() const { return m_timer != 0; }
    OverlayView& view() const { return *m_view; }

    // Shows the first frame and starts the frame clock.
    void play();
    // One tick of the frame clock: the next moment, or the end.
    void advanceFrame();
    void finish();

    // Line checks after the insertion: each asks where the lines landed, until one succeeds.
    void scheduleRealignment();
    void realign();
    // Moves the drawn lines onto the measured ones (accessibility coordinates), at most once.
    void align(const std::optional<QList<std::optional<QRectF>>>& rects);

Q_SIGNALS:
    // Once, when the panel has finished (ordered out, clock stopped).
    void finished(zv::OverlayPanel* panel);

private:
    Scheduler& m_scheduler;
    AccessibilityQueries& m_queries;
    std::unique_ptr<OverlayView> m_view;
    ExpansionScene m_scene; // with the predicted line positions
    ExpansionEffect m_effect;
    QString m_text;
    CaretInfo m_caret;
    OverlayMapping m_mapping;
    double m_start = 0;
    Scheduler::TimerId m_timer = 0;
    std::vector<Scheduler::TimerId> m_checks;
    bool m_aligned = false;
};

} // namespace zv
