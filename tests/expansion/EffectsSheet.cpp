#include "EffectsSheet.h"

#include "expansion/OverlayLayout.h"

#include <QPainter>

namespace zv::effects_sheet {

namespace {

constexpr int labelWidth = 120;
constexpr int headerHeight = 44;
constexpr int cellWidth = 330;
constexpr int cellHeight = 170;
constexpr int panelGap = 24;
constexpr double lineHeight = 24;
const QPoint sceneOrigin(60, 58);

int panelLeft(bool dark)
{
    return labelWidth + (dark ? int(moments.size()) * cellWidth + panelGap : 0);
}

ExpansionScene sampleScene(bool dark)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(OverlayLayout::fontSize(std::nullopt, lineHeight)));
    return OverlayLayout::makeScene(QStringLiteral("Kind regards,\nAda Lovelace"), QStringLiteral(";kr"), font,
                                    lineHeight, 0, OverlayLayout::colors(dark));
}

void drawLabels(QPainter& painter)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(QColor(0x55, 0x55, 0x55));
    for (bool dark : {false, true}) {
        for (int m = 0; m < int(moments.size()); ++m) {
            const QRect c = cell(0, m, dark);
            painter.drawText(QRect(c.left(), 0, c.width(), headerHeight), Qt::AlignCenter,
                             QStringLiteral("%1  t = %2")
                                 .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                 .arg(moments[size_t(m)]));
        }
    }
    for (int e = 0; e < int(effects.size()); ++e) {
        const QRect c = cell(e, 0, false);
        painter.drawText(QRect(8, c.top(), labelWidth - 12, c.height()), Qt::AlignVCenter | Qt::AlignLeft,
                         rawValue(effects[size_t(e)]));
    }
}

} // namespace

QColor background(bool dark)
{
    return dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(Qt::white);
}

QRect cell(int effectIndex, int momentIndex, bool dark)
{
    return {panelLeft(dark) + momentIndex * cellWidth, headerHeight + effectIndex * cellHeight, cellWidth, cellHeight};
}

QImage draw()
{
    const int width = panelLeft(true) + int(moments.size()) * cellWidth + 8;
    const int height = headerHeight + int(effects.size()) * cellHeight + 8;
    QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0xF2, 0xF2, 0xF2));
    QPainter painter(&sheet);
    drawLabels(painter);
    for (bool dark : {false, true}) {
        const ExpansionScene scene = sampleScene(dark);
        for (int e = 0; e < int(effects.size()); ++e) {
            for (int m = 0; m < int(moments.size()); ++m) {
                const QRect c = cell(e, m, dark);
                painter.save();
                painter.setClipRect(c);
                painter.fillRect(c, background(dark));
                scene.draw(&painter, effects[size_t(e)], moments[size_t(m)], c.topLeft() + sceneOrigin);
                painter.restore();
                painter.setPen(QColor(0xCC, 0xCC, 0xCC));
                painter.drawRect(c.adjusted(0, 0, -1, -1));
            }
        }
    }
    return sheet;
}

} // namespace zv::effects_sheet
