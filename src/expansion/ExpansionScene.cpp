#include "ExpansionScene.h"

#include "ExpansionAnimations.h"
#include "GaussianBlur.h"

#include "core/Text.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

QColor blend(const QColor& from, const QColor& to, double fraction)
{
    const float f = float(std::clamp(fraction, 0.0, 1.0));
    const auto mix = [f](float a, float b) { return a + (b - a) * f; };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

// Strings are placed by their top-left corner; the baseline lies one ascent below it.
void drawString(QPainter& painter, const QFont& font, const QColor& color, QPointF topLeft, const QString& text)
{
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + QFontMetricsF(font).ascent()), text);
}

double measure(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

QRectF toQt(const ExpansionFrame::Rect& r)
{
    return {r.x, r.y, r.width, r.height};
}

int lineCount(const ExpansionMetrics& metrics)
{
    return std::max<int>(int(metrics.lineWidths.size()), 1);
}

// The characters of each line that the frame shows typed, or every line whole when it types nothing.
QStringList typedLines(const QStringList& lines, std::optional<double> typed)
{
    if (!typed)
        return lines;
    const QStringList characters = text::graphemes(lines.join(QLatin1Char('\n')));
    const auto shown = qsizetype(double(characters.size()) * std::clamp(*typed, 0.0, 1.0));
    return characters.mid(0, shown).join(QString()).split(QLatin1Char('\n'));
}

} // namespace

QColor ExpansionScene::violetColor()
{
    return QColor(0x7C, 0x5C, 0xFF);
}
QColor ExpansionScene::lightVioletColor()
{
    return QColor(0x9A, 0x80, 0xFF);
}

void ExpansionScene::draw(QPainter* painter, ExpansionEffect effect, double t, QPointF origin) const
{
    if (!painter || !painter->isActive())
        return;
    const ExpansionFrame frame = ExpansionAnimations::frame(effect, t, metrics);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->translate(origin);
    if (cover)
        drawCover(*painter);
    if (frame.pill)
        drawPill(*painter, *frame.pill);
    if (frame.bubble)
        drawBubble(*painter, *frame.bubble);
    if (frame.burst)
        drawBurst(*painter, *frame.burst);
    if (frame.abbreviation)
        drawAbbreviation(*painter, *frame.abbreviation);
    if (frame.glint && frame.glint->opacity > 0)
        drawGlint(*painter, *frame.glint);
    drawSparks(*painter, frame.sparks);
    drawTextLayer(*painter, frame);
    if (frame.sweep)
        drawSweep(*painter, *frame.sweep);
    painter->restore();
}

void ExpansionScene::drawCover(QPainter& painter) const
{
    if (!cover || metrics.lineWidths.empty())
        return;
    painter.fillRect(QRectF(indent - 2, -1, metrics.abbreviationWidth * 1.12 + 8, lineHeight + 2), *cover);
    for (size_t i = 0; i < metrics.lineWidths.size() && i < lineTops.size() && i < lineLefts.size(); ++i) {
        painter.fillRect(QRectF(lineLefts[i] - 2, lineTops[i] - 1, metrics.lineWidths[i] * 1.12 + 8, lineHeight + 2),
                         *cover);
    }
}

ExpansionScene::PillShape ExpansionScene::pillShape(const ExpansionFrame::Pill& pill)
{
    PillShape shape;
    shape.outer = toQt(pill.rect);
    shape.radius = std::min({pill.corner, pill.rect.width / 2, pill.rect.height / 2});
    const double half = pill.lineWidth / 2;
    shape.inner = shape.outer.adjusted(half, half, -half, -half);
    shape.innerRadius =
        std::max(0.0, std::min({shape.radius - half, shape.inner.width() / 2, shape.inner.height() / 2}));
    return shape;
}

void ExpansionScene::drawPill(QPainter& painter, const ExpansionFrame::Pill& pill) const
{
    const PillShape shape = pillShape(pill);
    QPainterPath outer;
    outer.setFillRule(Qt::WindingFill);
    outer.addRoundedRect(shape.outer, shape.radius, shape.radius);
    painter.fillPath(outer, withAlpha(violet, pill.fill));
    QPainterPath inner;
    inner.addRoundedRect(shape.inner, shape.innerRadius, shape.innerRadius);
    painter.strokePath(inner, QPen(withAlpha(violet, pill.stroke), pill.lineWidth));
}

void ExpansionScene::drawBubble(QPainter& painter, const ExpansionFrame::Bubble& bubble) const
{
    const QRectF ellipse(bubble.cx - bubble.rx, bubble.cy - bubble.ry, 2 * bubble.rx, 2 * bubble.ry);
    QPainterPath fill;
    fill.addEllipse(ellipse);
    painter.fillPath(fill, withAlpha(violet, bubble.fill));
    const double half = bubble.lineWidth / 2;
    QPainterPath stroke;
    stroke.addEllipse(ellipse.adjusted(half, half, -half, -half));
    painter.strokePath(stroke, QPen(withAlpha(violet, bubble.stroke), bubble.lineWidth));
    QPainterPath highlight;
    highlight.addEllipse(toQt(bubble.highlight));
    painter.fillPath(highlight, withAlpha(Qt::white, bubble.highlightOpacity));
}

void ExpansionScene::drawBurst(QPainter& painter, const ExpansionFrame::Burst& burst) const
{
    QPainterPath path;
    for (const auto& s : burst.segments) {
        path.moveTo(s.x1, s.y1);
        path.lineTo(s.x2, s.y2);
    }
    QPen pen(withAlpha(violet, burst.opacity), burst.lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.strokePath(path, pen);
}

QColor ExpansionScene::abbreviationColor(const ExpansionFrame::Abbreviation& a) const
{
    QColor color = textColor;
    if (a.violet > 0)
        color = blend(color, violet, a.violet);
    if (a.white > 0) {
        // On light text (a dark appearance) the abbreviation brightens to white; on dark text it deepens instead.
        const QColor target = textColor.valueF() > 0.5 ? QColor(Qt::white) : blend(violet, Qt::black, 0.55);
        color = blend(color, target, a.white);
    }
    return color;
}

void ExpansionScene::drawAbbreviation(QPainter& painter, const ExpansionFrame::Abbreviation& a) const
{
    if (abbreviation.isEmpty() || !(a.opacity > 0))
        return;
    // Scaling the painter rather than the font keeps the growth smooth: font sizes snap to whole pixels.
    const double width = measure(font, abbreviation) * a.scale;
    const double x = a.centered ? a.x - width / 2 : a.x;
    painter.save();
    painter.translate(x, a.y);
    painter.scale(a.scale, a.scale);
    drawString(painter, font, withAlpha(abbreviationColor(a), a.opacity), QPointF(0, textTop), abbreviation);
    painter.restore();
}

void ExpansionScene::drawGlint(QPainter& painter, const ExpansionFrame::Dot& glint) const
{
    const QPointF centre(glint.x, glint.y);
    const double radius = 1.9 * glint.radius;
    if (!(radius > 0))
        return;
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, withAlpha(violet, 0.8 * glint.opacity));
    gradient.setColorAt(0.5, withAlpha(violet, 0.45 * glint.opacity));
    gradient.setColorAt(1, withAlpha(violet, 0));
    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    painter.fillPath(disc, gradient);
}

void ExpansionScene::drawSparks(QPainter& painter, const std::vector<ExpansionFrame::Dot>& sparks) const
{
    for (const auto& dot : sparks) {
        QPainterPath halo;
        halo.addEllipse(QPointF(dot.x, dot.y), 1.4 * dot.radius, 1.4 * dot.radius);
        painter.fillPath(halo, withAlpha(violet, 0.35 * dot.opacity));
        QPainterPath core;
        core.addEllipse(QPointF(dot.x, dot.y), dot.radius, dot.radius);
        painter.fillPath(core, withAlpha(violet, dot.opacity));
    }
}

void ExpansionScene::drawSweep(QPainter& painter, const ExpansionFrame::Sweep& sweep) const
{
    const double u = lineHeight / 30;
    if (sweep.tint > 0 && sweep.x > sweep.tintStart)
        painter.fillRect(QRectF(sweep.tintStart, sweep.top, sweep.x - sweep.tintStart, sweep.height),
                         withAlpha(violet, sweep.tint));
    const double a = sweep.glow * 0.55;
    if (!(u > 0))
        return;
    QLinearGradient gradient(QPointF(sweep.x - 22 * u, 0), QPointF(sweep.x + 22 * u, 0));
    const std::pair<double, double> stops[] = {{0, 0},          {0.2, 0.25 * a}, {0.38, 0.7 * a}, {0.5, a},
                                               {0.62, 0.7 * a}, {0.8, 0.25 * a}, {1, 0}};
    for (const auto& [at, alpha] : stops)
        gradient.setColorAt(at, withAlpha(violet, alpha));
    painter.fillRect(QRectF(sweep.x - 22 * u, sweep.top - 4 * u, 44 * u, sweep.height + 8 * u), gradient);
}

void ExpansionScene::drawText(QPainter* painter, const ExpansionFrame& frame) const
{
    if (!painter || !painter->isActive())
        return;
    std::optional<qsizetype> budget;
    if (frame.typed) {
        const auto all = text::graphemes(lines.join(QLatin1Char('\n'))).size();
        budget = qsizetype(double(all) * std::clamp(*frame.typed, 0.0, 1.0));
    }
    const double u = lineHeight / 30;
    for (qsizetype h = 0; h < lines.size(); ++h) {
        const auto index = size_t(h);
        const ExpansionFrame::Line line =
            index < frame.lines.size() ? frame.lines[index] : ExpansionFrame::visibleLine();
        QString text = lines[h];
        if (budget) {
            if (*budget < 1)
                return;
            const QStringList characters = text::graphemes(text);
            text = characters.mid(0, *budget).join(QString());
            *budget -= characters.size() + 1;
        }
        if (!(line.opacity > 0) && line.ghosts.empty() && !(line.shade > 0) && !line.decoded)
            continue;
        const double x = index < lineLefts.size() ? lineLefts[index] : 0;
        const double y = index < lineTops.size() ? lineTops[index] : h * lineHeight;

        painter->save();
        if (line.scaleY != 1) {
            const double middle = y + lineHeight / 2;
            painter->translate(0, middle);
            painter->scale(1, std::max(line.scaleY, 0.001));
            painter->translate(0, -middle);
        }
        painter->translate(line.dx, line.dy);
        if (!text.isEmpty()) {
            for (const auto& ghost : line.ghosts)
                drawString(*painter, font, withAlpha(violet, ghost.opacity),
                           QPointF(ghost.dx + x - line.dx, textTop + y), text);
        }
        if (!line.decoded) {
            if (line.opacity > 0 && !text.isEmpty())
                drawString(*painter, font, withAlpha(textColor, line.opacity), QPointF(x, textTop + y), text);
        } else {
            const auto glyphs = ExpansionAnimations::glyphs(text, int(h), frame.decodeSeed, *line.decoded);
            const std::vector<double> noOffsets;
            const auto& lineOffsets = index < offsets.size() ? offsets[index] : noOffsets;
            for (size_t k = 0; k < glyphs.size() && k < lineOffsets.size(); ++k) {
                const QPointF at(lineOffsets[k] + x, textTop + y);
                if (glyphs[k].kind == ExpansionAnimations::Glyph::Kind::Text)
                    drawString(*painter, font, textColor, at, glyphs[k].character);
                else if (glyphs[k].kind == ExpansionAnimations::Glyph::Kind::Random)
                    drawString(*painter, monoFont, violet, at, glyphs[k].character);
            }
        }
        if (line.shade > 0) {
            const double right = std::max(metrics.contentWidth() + 60 * u, 560 * u);
            painter->fillRect(QRectF(x, y, right - x, lineHeight), withAlpha(violet, line.shade));
        }
        painter->restore();
    }
}

void ExpansionScene::drawTextLayer(QPainter& painter, const ExpansionFrame& frame) const
{
    if (frame.blur <= 0.05 && frame.blockScale == 1) {
        painter.save();
        if (frame.revealX)
            painter.setClipRect(QRectF(-10000, -10000, *frame.revealX + 10000, 20000), Qt::IntersectClip);
        drawText(&painter, frame);
        painter.restore();
        return;
    }
    const double pad = 3 * frame.blur + 4;
    const QRectF rect(-pad, -pad, metrics.contentWidth() + 2 * pad, lineCount(metrics) * metrics.lineHeight + 2 * pad);
    const QImage image = blurredTextImage(&painter, frame, rect, frame.blur);
    if (image.isNull())
        return;
    painter.save();
    painter.translate(frame.anchorX, frame.anchorY);
    painter.scale(frame.blockScale, frame.blockScale);
    painter.translate(-frame.anchorX, -frame.anchorY);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, image);
    painter.restore();
}

double ExpansionScene::deviceScale(const QPainter* painter)
{
    if (!painter || !painter->isActive())
        return 2;
    return std::clamp(std::abs(painter->deviceTransform().m11()), 1.0, 3.0);
}

QImage ExpansionScene::blurredTextImage(const QPainter* painter, const ExpansionFrame& frame, QRectF rect,
                                        double blur) const
{
    const double s = deviceScale(painter);
    const double width = std::ceil(rect.width() * s);
    const double height = std::ceil(rect.height() * s);
    if (!(width > 0) || !(height > 0))
        return {};
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    {
        QPainter offscreen(&image);
        offscreen.setRenderHint(QPainter::Antialiasing);
        offscreen.setRenderHint(QPainter::TextAntialiasing);
        offscreen.scale(s, s);
        offscreen.translate(-rect.x(), -rect.y());
        drawText(&offscreen, frame);
    }
    if (blur > 0.05)
        gaussianBlur(image, blur * s);
    return image;
}

QPointF ExpansionScene::caretPoint(ExpansionEffect effect, double t) const
{
    const ExpansionFrame frame = ExpansionAnimations::frame(effect, t, metrics);
    const QStringList visible = typedLines(lines, frame.typed);
    const qsizetype last = std::max<qsizetype>(visible.size() - 1, 0);
    const double width = visible.isEmpty() ? 0 : measure(font, visible[last]);
    return {last == 0 ? width + indent : width, double(last) * lineHeight};
}

double ExpansionScene::computeTextTop(const QFont& font, double lineHeight)
{
    const QFontMetricsF metrics(font);
    const double ascender = metrics.ascent();
    const double descender = -metrics.descent();
    const double height = ascender - descender;
    const double baseline =
        lineHeight > 1.25 * height ? ascender + (lineHeight - height) / 2 : std::round(lineHeight + descender);
    // drawString puts a string's baseline one ascent below the point it is given.
    return baseline - ascender;
}

ExpansionScene ExpansionScene::withLinePositions(const std::vector<std::optional<double>>& tops,
                                                 const std::vector<std::optional<double>>& lefts) const
{
    ExpansionScene copy = *this;
    for (size_t i = 0; i < size_t(lines.size()); ++i) {
        if (i < tops.size() && tops[i] && i < copy.lineTops.size())
            copy.lineTops[i] = *tops[i];
        if (i < lefts.size() && lefts[i] && i < copy.lineLefts.size())
            copy.lineLefts[i] = *lefts[i];
    }
    return copy;
}

} // namespace zv
