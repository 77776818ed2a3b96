#include "OverlayPanel.h"

#include "CaretLocator.h"
#include "OverlayView.h"

#include <QCoreApplication>
#include <QPointer>

#include <cmath>

namespace zv {

namespace {

// Whole pixels for the window; the fraction moves the drawing origin instead, so the text still lands exactly.
QRect windowRect(const QRectF& frame, QPointF& origin)
{
    const QPoint topLeft(int(std::floor(frame.x())), int(std::floor(frame.y())));
    const QPointF fraction = frame.topLeft() - QPointF(topLeft);
    origin += fraction;
    return QRect(topLeft,
                 QSize(int(std::ceil(frame.width() + fraction.x())), int(std::ceil(frame.height() + fraction.y()))));
}

} // namespace

OverlayPanel::OverlayPanel(Scheduler& scheduler, AccessibilityQueries& queries, ExpansionEffect effect, QString text,
                           CaretInfo caret, OverlayMapping mapping, const ExpansionScene& scene,
                           const OverlayLayout::PanelGeometry& geometry, bool seeThrough, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_queries(queries)
    , m_scene(scene)
    , m_effect(effect)
    , m_text(std::move(text))
    , m_caret(std::move(caret))
    , m_mapping(std::move(mapping))
{
    QPointF origin = geometry.origin;
    const QRect rect = windowRect(geometry.frame, origin);
    m_view = std::make_unique<OverlayView>(scene, effect, origin, seeThrough);
    m_view->setGeometry(rect);
}

OverlayPanel::~OverlayPanel()
{
    m_scheduler.cancel(m_timer);
    for (const auto id : m_checks)
        m_scheduler.cancel(id);
}

void OverlayPanel::play()
{
    m_start = m_scheduler.elapsed();
    m_view->setProgress(0, 1);
    m_view->show();
    m_timer = m_scheduler.every(frameInterval, [this] { advanceFrame(); });
}

void OverlayPanel::advanceFrame()
{
    // A timer has no presentation time ahead of it to add, unlike a display link: the frame shows when it is drawn.
    const double t = OverlayLayout::progress(m_effect, m_scheduler.elapsed() - m_start);
    if (t < 1)
        m_view->setProgress(t, OverlayLayout::alpha(t));
    else
        finish();
}

void OverlayPanel::finish()
{
    if (!isPlaying() && m_view->isHidden())
        return;
    m_scheduler.cancel(m_timer);
    m_timer = 0;
    m_view->hide();
    Q_EMIT finished(this);
}

void OverlayPanel::scheduleRealignment()
{
    for (const double delay : OverlayLayout::realignDelays) {
        m_checks.push_back(m_scheduler.after(delay, [self = QPointer<OverlayPanel>(this)] {
            if (self)
                self->realign();
        }));
    }
}

void OverlayPanel::realign()
{
    if (m_aligned || !isPlaying())
        return;
    // The answer comes back through the application object, which outlives any panel; a finished panel may be gone.
    QPointer<OverlayPanel> self(this);
    m_queries.perform([&queries = m_queries, self, text = m_text, index = m_caret.startIndex] {
        auto rects = CaretLocator::lineRects(queries, text, index);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, rects = std::move(rects)] {
                if (self)
                    self->align(rects);
            },
            Qt::QueuedConnection);
    });
}

void OverlayPanel::align(const std::optional<QList<std::optional<QRectF>>>& rects)
{
    if (m_aligned || !rects)
        return;
    std::vector<std::optional<QRectF>> measured;
    for (const auto& rect : *rects)
        measured.push_back(rect ? m_mapping.space.toDesktop(*rect, m_mapping.sourceScale) : std::nullopt);
    const auto alignment = OverlayLayout::solveAlignment(measured, m_scene.lineTops, m_scene.lineLefts,
                                                         m_caret.lineStartX, m_caret.start.top(), m_scene.lineHeight);
    if (!alignment)
        return;
    m_aligned = true;
    m_view->setScene(m_scene.withLinePositions(alignment->tops, alignment->lefts));
}

} // namespace zv
