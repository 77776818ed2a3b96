#include "ExpansionOverlay.h"

#include "CaretLocator.h"
#include "OverlayLayout.h"
#include "OverlayPanel.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

double primaryDotsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96;
}

} // namespace

ExpansionOverlay::ExpansionOverlay(AccessibilityQueries& queries, Scheduler& scheduler, const Compositor& compositor,
                                   const DesktopSettings* desktop, const WindowFocus* focus, QObject* parent)
    : QObject(parent)
    , m_queries(queries)
    , m_scheduler(scheduler)
    , m_compositor(compositor)
    , m_desktop(desktop)
    , m_focus(focus)
{ }

ExpansionOverlay::~ExpansionOverlay() = default;

OverlayPanel* ExpansionOverlay::current() const
{
    return m_current.data();
}

bool ExpansionOverlay::mayShow(ExpansionEffect effect, const QString& text, bool seeThrough) const
{
    // Without a compositing manager a see-through window would hide the other application's text behind a black
    // box: the window is shaped like what it draws, and the effects made of translucency are left out.
    return OverlayLayout::acceptsText(text) && (seeThrough || !needsCompositor(effect));
}

void ExpansionOverlay::show(ExpansionEffect effect, const QString& text, const QString& abbreviation)
{
    const bool seeThrough = m_compositor.isActive();
    if (!mayShow(effect, text, seeThrough))
        return;
    const double requested = m_scheduler.elapsed();
    // The window typed into has the keyboard now; by the answer it may not.
    const CaretSpace space = CaretSpace::ofDesktop(m_focus);
    CaretLocator::locateAsync(
        m_queries, abbreviation, this,
        [this, effect, text, abbreviation, requested, seeThrough, space](std::optional<CaretInfo> caret) {
            // A late caret would draw over text that has already changed.
            if (caret && m_scheduler.elapsed() - requested < OverlayLayout::caretDeadline)
                present(effect, text, abbreviation, *caret, seeThrough, space);
        });
}

void ExpansionOverlay::showAtCaret(ExpansionEffect effect, const QString& text, const QString& abbreviation,
                                   const QRectF& caret)
{
    const bool seeThrough = m_compositor.isActive();
    if (!mayShow(effect, text, seeThrough))
        return;
    // The input method's caret is already where this program places its windows.
    present(effect, text, abbreviation, caretAfterAbbreviation(caret, abbreviation, primaryDotsPerInch()), seeThrough,
            CaretSpace(), false);
}

CaretInfo ExpansionOverlay::caretAfterAbbreviation(const QRectF& caret, const QString& abbreviation, double dotsPerInch)
{
    CaretInfo info;
    info.start = QRectF(caret.left(), caret.top(), 0, caret.height());
    const double width = QFontMetricsF(overlayFont(info, caret.height(), dotsPerInch)).horizontalAdvance(abbreviation);
    info.start = QRectF(caret.left() - width, caret.top(), width, caret.height());
    // Where the line begins is unknown: the effect starts at the abbreviation.
    info.lineStartX = info.start.left();
    return info;
}

void ExpansionOverlay::present(ExpansionEffect effect, const QString& text, const QString& abbreviation,
                               const CaretInfo& found, bool seeThrough, const CaretSpace& space, bool realign)
{
    const double sourceScale = space.sourceScale(found.window);
    const std::optional<CaretInfo> placed = windowCaret(found, space, sourceScale);
    if (!placed)
        return;
    if (m_current)
        m_current->finish();
    const bool dark = m_desktop && m_desktop->prefersDark();
    const CaretInfo& caret = *placed;
    const double lineHeight = caret.start.height();
    const QFont font = overlayFont(caret, lineHeight, primaryDotsPerInch());
    const ExpansionScene scene = makeScene(text, abbreviation, font, lineHeight, caret, dark);
    const auto geometry = OverlayLayout::panelGeometry(lineHeight, caret.lineStartX, caret.start.top(), scene.metrics);

    auto* panel = new OverlayPanel(m_scheduler, m_queries, effect, text, caret, {space, sourceScale}, scene, geometry,
                                   seeThrough, this);
    connect(panel, &OverlayPanel::finished, this, [this](OverlayPanel* done) {
        if (m_current == done)
            m_current = nullptr;
        // Finishing may run inside the panel's own frame tick.
        done->deleteLater();
    });
    m_current = panel;
    panel->play();
    if (realign)
        panel->scheduleRealignment();
}

ExpansionScene ExpansionOverlay::makeScene(const QString& text, const QString& abbreviation, const QFont& font,
                                           double lineHeight, const CaretInfo& caret, bool dark)
{
    return OverlayLayout::makeScene(text, abbreviation, font, lineHeight, caret.start.left() - caret.lineStartX,
                                    OverlayLayout::colors(dark));
}

QFont ExpansionOverlay::overlayFont(const CaretInfo& caret, double lineHeight, double dotsPerInch)
{
    std::optional<double> pixels;
    if (caret.fontSize)
        pixels = *caret.fontSize * dotsPerInch / 72;
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (caret.fontName && QFontDatabase::families().contains(*caret.fontName, Qt::CaseInsensitive))
        font = QFont(*caret.fontName);
    font.setPixelSize(std::max(1, int(std::lround(OverlayLayout::fontSize(pixels, lineHeight)))));
    return font;
}

std::optional<CaretInfo> ExpansionOverlay::windowCaret(CaretInfo caret, const CaretSpace& space, double sourceScale)
{
    const std::optional<QRectF> start = space.toDesktop(caret.start, sourceScale);
    if (!start)
        return std::nullopt;
    caret.lineStartX = space.pointToDesktop(QPointF(caret.lineStartX, caret.start.top()), sourceScale).x();
    caret.start = *start;
    return caret;
}

} // namespace zv
