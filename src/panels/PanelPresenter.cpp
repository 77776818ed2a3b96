#include "PanelPresenter.h"

#include "PanelAnchor.h"
#include "core/Scheduler.h"
#include "uikit/FloatingPanel.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

#include <memory>

// Whether a showing found the caret, and how long it took: "QT_LOGGING_RULES=zv.search.panels.debug=true".
Q_LOGGING_CATEGORY(lcPanels, "zv.search.panels", QtInfoMsg)

namespace zv {

PanelPresenter::PanelPresenter(FloatingPanel& panel, Scheduler& scheduler, AccessibilityQueries* queries,
                               const WindowFocus* focus)
    : PanelPresenter(panel, scheduler, CaretSource(CaretSource::Kind::Accessibility, queries, nullptr), focus)
{ }

PanelPresenter::PanelPresenter(FloatingPanel& panel, Scheduler& scheduler, CaretSource caret, const WindowFocus* focus)
    : QObject(&panel)
    , m_panel(panel)
    , m_scheduler(scheduler)
    , m_caret(caret)
    , m_queries(caret.kind() == CaretSource::Kind::Accessibility ? caret.queries() : nullptr)
    , m_focus(focus)
{ }

PanelPresenter::~PanelPresenter()
{
    if (m_fallbackTimer)
        m_scheduler.cancel(m_fallbackTimer);
}

void PanelPresenter::open()
{
    const quint64 opening = ++m_opening;
    m_shownWhileAsking = false;
    if (m_caret.kind() == CaretSource::Kind::Centred) {
        presentCentred();
        return;
    }
    if (m_caret.kind() == CaretSource::Kind::InputMethod) {
        present(m_caret.inputMethodCaret());
        return;
    }
    if (!m_queries) {
        present(std::nullopt);
        return;
    }
    // Whichever comes first opens the panel: the caret, or the wait running out.
    if (m_fallbackTimer)
        m_scheduler.cancel(m_fallbackTimer);
    auto asked = std::make_shared<QElapsedTimer>();
    asked->start();
    m_fallbackTimer = m_scheduler.after(caretWait, [this, opening] {
        m_fallbackTimer = 0;
        if (opening != m_opening)
            return;
        qCDebug(lcPanels) << "no caret within" << caretWait << "s: the panel opens at the mouse";
        presentWhileAsking();
    });
    askForCaret(opening, CaretSpace::ofDesktop(m_focus), asked, true);
}

void PanelPresenter::askForCaret(quint64 opening, const CaretSpace& space, std::shared_ptr<QElapsedTimer> asked,
                                 bool again)
{
    PanelAnchor::locateCaret(
        *m_queries, space, this, [this, opening, space, asked, again](std::optional<QRectF> caret) {
            qCDebug(lcPanels) << (caret ? "caret" : "no caret") << "after" << asked->elapsed() << "ms"
                              << (opening == m_opening ? "" : "(too late for its showing)");
            if (opening != m_opening)
                return;
            // An application busy for a moment lets one call time out and answers the next; the wait bounds both asks.
            if (!caret && again) {
                askForCaret(opening, space, asked, false);
                return;
            }
            if (!m_shownWhileAsking) {
                present(caret);
                return;
            }
            ++m_opening; // the last answer of this opening
            if (caret && m_panel.isVisible())
                m_panel.move(PanelAnchor::topLeftOnDesktop(m_panel.size(), caret));
        });
}

void PanelPresenter::present(const std::optional<QRectF>& caret)
{
    ++m_opening; // a later answer belongs to no opening
    if (m_fallbackTimer) {
        m_scheduler.cancel(m_fallbackTimer);
        m_fallbackTimer = 0;
    }
    m_panel.present(PanelAnchor::topLeftOnDesktop(m_panel.size(), caret));
    Q_EMIT presented();
}

void PanelPresenter::presentCentred()
{
    ++m_opening;
    m_panel.present(PanelAnchor::centredOnDesktop(m_panel.size()));
    Q_EMIT presented();
}

void PanelPresenter::presentWhileAsking()
{
    m_shownWhileAsking = true;
    m_panel.present(PanelAnchor::topLeftOnDesktop(m_panel.size(), std::nullopt));
    Q_EMIT presented();
}

} // namespace zv
