#include "AnimationPreviewView.h"

#include "core/Text.h"
#include "expansion/ExpansionAnimations.h"
#include "expansion/ExpansionScene.h"
#include "expansion/GaussianBlur.h"
#include "expansion/OverlayLayout.h"
#include "uikit/UXFont.h"
#include "uikit/UXTheme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

constexpr double caretWidth = 1.5;
constexpr double caretHeight = 14;

QColor caretColor(bool dark)
{
    return dark ? QColor(0x0A, 0x84, 0xFF) : QColor(0x00, 0x7A, 0xFF);
}

// Minimize, maximize and close at the trailing end of the title band, drawn as thin marks in `color`: the frame of
// any desktop rather than one system's coloured buttons.
void drawWindowButtons(QPainter& painter, const QRectF& band, const QColor& color)
{
    painter.save();
    painter.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const double y = band.center().y();
    const double close = band.right() - 16;
    painter.drawLine(QPointF(close - 3.5, y - 3.5), QPointF(close + 3.5, y + 3.5));
    painter.drawLine(QPointF(close - 3.5, y + 3.5), QPointF(close + 3.5, y - 3.5));
    painter.drawRect(QRectF(close - 22 - 3.5, y - 3.5, 7, 7));
    painter.drawLine(QPointF(close - 44 - 3.5, y + 3.5), QPointF(close - 44 + 3.5, y + 3.5));
    painter.restore();
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

void fillRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

} // namespace

double AnimationPreviewView::typingEnd(int characters)
{
    return characters * perKey + idle + hold;
}

double AnimationPreviewView::loopLength(int characters, ExpansionEffect effect)
{
    return typingEnd(characters) + ExpansionAnimations::duration(effect) + rest;
}

AnimationPreviewView::Phase AnimationPreviewView::phaseAt(double t, int characters, ExpansionEffect effect)
{
    Phase phase;
    if (t < typingEnd(characters)) {
        const int typed = int(std::trunc((t - idle) / perKey)) + (t >= idle ? 1 : 0);
        phase.stage = Phase::Stage::Typing;
        phase.typed = std::clamp(typed, 0, characters);
        phase.progress = 0;
        // The caret blinks twice a second until the first character arrives.
        phase.caret = phase.typed > 0 || int(std::trunc(2 * t)) % 2 == 0;
        return phase;
    }
    const double duration = ExpansionAnimations::duration(effect);
    const double progress = duration > 0 ? (t - typingEnd(characters)) / duration : 1;
    if (effect != ExpansionEffect::Off && progress < 1) {
        phase.stage = Phase::Stage::Effect;
        phase.progress = progress;
        phase.caret = progress > 0.85 || effect == ExpansionEffect::Typewriter;
        return phase;
    }
    phase.stage = Phase::Stage::Rest;
    phase.typed = characters;
    return phase;
}

AnimationPreviewView::AnimationPreviewView(Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , m_scheduler(scheduler)
    , m_start(scheduler.elapsed())
{
    setObjectName(QStringLiteral("animationPreview"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(preferredHeight);
    connect(&UXTheme::shared(), &UXTheme::changed, this, qOverload<>(&QWidget::update));
}

AnimationPreviewView::~AnimationPreviewView()
{
    stopTimer();
}

void AnimationPreviewView::update(ExpansionEffect effect, const QString& abbreviation, int replay)
{
    if (effect == m_effect && abbreviation == m_abbreviation && replay == m_replay)
        return;
    m_effect = effect;
    m_abbreviation = abbreviation;
    m_replay = replay;
    restart();
}

double AnimationPreviewView::loopTime() const
{
    return std::fmod(m_scheduler.elapsed() - m_start, loopLength(characterCount(), m_effect));
}

AnimationPreviewView::Phase AnimationPreviewView::phase() const
{
    return phaseAt(loopTime(), characterCount(), m_effect);
}

int AnimationPreviewView::characterCount() const
{
    return int(text::graphemes(m_abbreviation).size());
}

void AnimationPreviewView::restart()
{
    m_start = m_scheduler.elapsed();
    update();
}

// A hidden window keeps its views: without this the timer would wake the program 60 times a second for nothing.
void AnimationPreviewView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    restart();
    if (!m_timer)
        m_timer = m_scheduler.every(frameInterval, [this] { update(); });
}

void AnimationPreviewView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stopTimer();
}

void AnimationPreviewView::stopTimer()
{
    if (m_timer)
        m_scheduler.cancel(m_timer);
    m_timer = 0;
}

void AnimationPreviewView::paintEvent(QPaintEvent*)
{
    const bool dark = UXTheme::shared().isDark();
    const UXColors colors = UXTheme::shared().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The background, darker towards the bottom.
    const QRectF bounds = rect();
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setColorAt(0, dark ? QColor::fromRgbF(0.17f, 0.17f, 0.22f) : QColor::fromRgbF(0.89f, 0.91f, 0.97f));
    gradient.setColorAt(1, dark ? QColor::fromRgbF(0.12f, 0.12f, 0.16f) : QColor::fromRgbF(0.83f, 0.87f, 0.96f));
    QPainterPath background;
    background.addRoundedRect(bounds, 8, 8);
    painter.fillPath(background, gradient);

    const QRectF window(24, 14, bounds.width() - 48, bounds.height() - 28);
    if (window.width() <= 0 || window.height() <= 0)
        return;
    drawWindow(painter, window, colors, dark);

    // The example: the signature that replaces the abbreviation.
    const double x0 = window.left() + 26;
    const double y0 = window.top() + 152;
    const QFont font = UXFont::system(fontSize);
    const QString example = tr("Best regards\nYour Name", "Example snippet: a short email signature to edit");
    const OverlayLayout::Colors sceneColors {
        colors.text, dark ? ExpansionScene::lightVioletColor() : ExpansionScene::violetColor(), std::nullopt};
    const ExpansionScene scene = OverlayLayout::makeScene(example, m_abbreviation, font, lineHeight, 0, sceneColors);
    const QPointF origin(x0, y0);
    const QColor caret = caretColor(dark);
    auto drawCaret = [&](QPointF at) { painter.fillRect(QRectF(at.x(), at.y() + 2, caretWidth, caretHeight), caret); };

    const Phase now = phase();
    switch (now.stage) {
    case Phase::Stage::Typing: {
        const QString typed = text::graphemes(m_abbreviation).mid(0, now.typed).join(QString());
        painter.setFont(font);
        painter.setPen(colors.text);
        const double top = y0 + scene.textTop;
        painter.drawText(QPointF(x0, top + QFontMetricsF(font).ascent()), typed);
        if (now.caret)
            drawCaret(QPointF(x0 + UXFont::width(typed, font), y0));
        break;
    }
    case Phase::Stage::Effect:
        scene.draw(&painter, m_effect, now.progress, origin);
        if (now.caret)
            drawCaret(origin + scene.caretPoint(m_effect, now.progress));
        break;
    case Phase::Stage::Rest:
        scene.draw(&painter, ExpansionEffect::Off, 1, origin);
        drawCaret(origin + scene.caretPoint(ExpansionEffect::Off, 1));
        break;
    }
}

// The miniature message window: shadow, surface, title band, window buttons and the grey bars of a mail's header
// and greeting.
void AnimationPreviewView::drawWindow(QPainter& painter, const QRectF& window, const UXColors& colors, bool dark)
{
    painter.drawImage(QPointF(0, 5), shadow(window, dark));
    fillRounded(painter, window, 10, colors.surface);

    QPainterPath outline;
    outline.addRoundedRect(window.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.save();
    painter.setClipPath(outline);
    painter.fillRect(QRectF(window.left(), window.top(), window.width(), 28),
                     dark ? QColor(255, 255, 255, 15) : QColor(0, 0, 0, 9));
    painter.restore();
    painter.setPen(QPen(colors.separator, 1));
    painter.drawPath(outline);

    const QColor bar = withAlpha(colors.secondaryText, 0.28);
    drawWindowButtons(painter, QRectF(window.left(), window.top(), window.width(), 28),
                      withAlpha(colors.secondaryText, 0.7));
    const double x0 = window.left() + 26;
    const double ruleWidth = window.right() - 26 - x0;
    fillRounded(painter, QRectF(window.center().x() - 40, window.top() + 10, 80, 8), 4, bar);
    const double y1 = window.top() + 40;
    fillRounded(painter, QRectF(x0, y1, 18, 7), 3.5, bar);
    fillRounded(painter, QRectF(x0 + 54, y1, 150, 7), 3.5, bar);
    painter.fillRect(QRectF(x0, y1 + 16, ruleWidth, 1), colors.separator);
    const double y2 = window.top() + 64;
    fillRounded(painter, QRectF(x0, y2, 40, 7), 3.5, bar);
    fillRounded(painter, QRectF(x0 + 54, y2, 84, 7), 3.5, bar);
    painter.fillRect(QRectF(x0, y2 + 16, ruleWidth, 1), colors.separator);
    const double yb = window.top() + 98;
    fillRounded(painter, QRectF(x0, yb + 5, 52, 7), 3.5, bar);
    fillRounded(painter, QRectF(x0, yb + 23, std::min(window.width() - 80, 300.0), 7), 3.5, bar);
}

const QImage& AnimationPreviewView::shadow(const QRectF& window, bool dark)
{
    if (m_shadow.isNull() || m_shadowSize != size() || m_shadowDark != dark) {
        const qreal ratio = devicePixelRatioF();
        m_shadow = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_shadow.setDevicePixelRatio(ratio);
        m_shadow.fill(Qt::transparent);
        QPainter shape(&m_shadow);
        shape.setRenderHint(QPainter::Antialiasing);
        fillRounded(shape, window, 10, QColor::fromRgbF(0, 0, 0, dark ? 0.5f : 0.18f));
        shape.end();
        gaussianBlur(m_shadow, 7 * ratio);
        m_shadowSize = size();
        m_shadowDark = dark;
    }
    return m_shadow;
}

} // namespace zv
