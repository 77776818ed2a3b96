#include "OverlayLayout.h"

#include "ExpansionAnimations.h"

#include "core/Text.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv {

namespace {

bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

std::optional<size_t> knownBelow(const std::vector<std::optional<double>>& tops, size_t i)
{
    for (size_t k = i; k-- > 0;) {
        if (tops[k])
            return k;
    }
    return std::nullopt;
}

std::optional<size_t> knownAbove(const std::vector<std::optional<double>>& tops, size_t i)
{
    for (size_t m = i + 1; m < tops.size(); ++m) {
        if (tops[m])
            return m;
    }
    return std::nullopt;
}

} // namespace

int OverlayLayout::pieceCount(const QString& text)
{
    return 1 + int(std::count_if(text.begin(), text.end(), isNewline));
}

bool OverlayLayout::acceptsText(const QString& text)
{
    return pieceCount(text) <= pieceLimit && text::graphemes(text).size() <= textLimit;
}

OverlayLayout::PanelGeometry OverlayLayout::panelGeometry(double lineHeight, double lineStartX, double caretTop,
                                                          const ExpansionMetrics& metrics)
{
    const double u = lineHeight / 30;
    const double rightRoom = std::max(300 * u, 80.0);
    const double margin = std::max(120 * u, 40.0);
    const double contentWidth = metrics.contentWidth();
    const int n = std::max<int>(int(metrics.lineWidths.size()), 1);
    const double blockHeight = n * metrics.lineHeight;
    return {QRectF(lineStartX - margin, caretTop - margin, contentWidth + margin + rightRoom, blockHeight + 2 * margin),
            QPointF(margin, margin)};
}

double OverlayLayout::progress(ExpansionEffect effect, double elapsed)
{
    const double duration = ExpansionAnimations::duration(effect);
    if (!(duration > 0))
        return std::numeric_limits<double>::infinity();
    return elapsed / duration;
}

double OverlayLayout::alpha(double t)
{
    if (t < fadeStart)
        return 1;
    return 1 - std::min((t - fadeStart) / (1 - fadeStart), 1.0);
}

double OverlayLayout::fontSize(std::optional<double> caretFontSize, double lineHeight)
{
    if (caretFontSize && *caretFontSize > 0)
        return *caretFontSize;
    return std::round(lineHeight / 1.2);
}

std::optional<OverlayLayout::Alignment> OverlayLayout::solveAlignment(const std::vector<std::optional<QRectF>>& rects,
                                                                      const std::vector<double>& predictedTops,
                                                                      const std::vector<double>& predictedLefts,
                                                                      double lineStartX, double caretTop,
                                                                      double lineHeight)
{
    const size_t lines = predictedTops.size();
    Alignment result {std::vector<std::optional<double>>(lines), std::vector<std::optional<double>>(lines)};
    for (size_t i = 0; i < rects.size() && i < lines; ++i) {
        if (!rects[i])
            continue;
        const double top = rects[i]->y() - caretTop;
        const double left = rects[i]->x() - lineStartX;
        const double predictedLeft = i < predictedLefts.size() ? predictedLefts[i] : 0;
        if (std::abs(top - predictedTops[i]) > 2 * lineHeight || std::abs(left - predictedLeft) > 4 * lineHeight)
            return std::nullopt;
        result.tops[i] = top;
        result.lefts[i] = left;
    }

    auto& tops = result.tops;
    for (size_t i = 0; i < lines; ++i) {
        if (tops[i])
            continue;
        const auto k = knownBelow(tops, i);
        if (!k)
            continue;
        if (const auto m = knownAbove(tops, i)) {
            tops[i] = *tops[*k] + double(i - *k) * (*tops[*m] - *tops[*k]) / double(*m - *k);
        } else {
            // Below the last measured line, continue with the mean measured spacing.
            const double step = (*k == 0 || !tops[0]) ? lineHeight : (*tops[*k] - *tops[0]) / double(*k);
            tops[i] = *tops[*k] + double(i - *k) * step;
        }
    }
    if (std::none_of(tops.begin(), tops.end(), [](const auto& top) { return top.has_value(); }))
        return std::nullopt;
    return result;
}

QStringList OverlayLayout::sceneLines(const QString& text)
{
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    normal.replace(QLatin1Char('\t'), QLatin1String("    "));
    return normal.split(QLatin1Char('\n'));
}

OverlayLayout::Colors OverlayLayout::colors(bool dark)
{
    if (dark)
        return {QColor(0xEB, 0xEB, 0xEB), ExpansionScene::lightVioletColor(), QColor(0x1E, 0x1E, 0x1E)};
    return {QColor(Qt::black), ExpansionScene::violetColor(), QColor(Qt::white)};
}

ExpansionScene OverlayLayout::makeScene(const QString& text, const QString& abbreviation, const QFont& font,
                                        double lineHeight, double indent, const Colors& colors)
{
    const QFontMetricsF fm(font);
    ExpansionScene scene;
    scene.lines = sceneLines(text);
    scene.abbreviation = abbreviation;
    scene.font = font;
    scene.lineHeight = lineHeight;
    scene.indent = indent;
    scene.textColor = colors.text;
    scene.violet = colors.violet;
    scene.cover = colors.cover;
    scene.textTop = ExpansionScene::computeTextTop(font, lineHeight);
    scene.monoFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (font.pixelSize() > 0)
        scene.monoFont.setPixelSize(font.pixelSize());
    else
        scene.monoFont.setPointSizeF(font.pointSizeF());
    scene.monoFont.setWeight(QFont::Normal);

    scene.metrics.lineHeight = lineHeight;
    scene.metrics.indent = indent;
    scene.metrics.abbreviationWidth = fm.horizontalAdvance(abbreviation);
    for (qsizetype i = 0; i < scene.lines.size(); ++i) {
        const QString& line = scene.lines[i];
        scene.metrics.lineWidths.push_back(fm.horizontalAdvance(line));
        scene.lineTops.push_back(double(i) * lineHeight);
        scene.lineLefts.push_back(i == 0 ? indent : 0);
        std::vector<double> lineOffsets;
        QString prefix;
        for (const QString& character : text::graphemes(line)) {
            lineOffsets.push_back(fm.horizontalAdvance(prefix));
            prefix += character;
        }
        scene.offsets.push_back(std::move(lineOffsets));
    }
    return scene;
}

} // namespace zv
