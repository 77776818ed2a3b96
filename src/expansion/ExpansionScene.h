#pragma once

#include "ExpansionFrame.h"
#include "ExpansionMetrics.h"
#include "preferences/ExpansionEffect.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QStringList>

#include <optional>
#include <vector>

class QPainter;

namespace zv {

// An immutable snapshot of an inserted text, everything measured once, and the drawing of any moment of an effect
// from it. Coordinates are top-left, y down; x 0 is the start of the first line and y 0 its top.
struct ExpansionScene
{
    QStringList lines; // without carriage returns, tabs as four spaces
    QString abbreviation;
    QFont font;
    double lineHeight = 0;
    double indent = 0;
    QColor textColor;
    QColor violet; // accent of every decoration
    double textTop = 0; // y within a line where a string's top-left corner is placed
    std::vector<double> lineTops;
    std::vector<double> lineLefts;
    std::optional<QColor> cover; // painted over the other application's text
    ExpansionMetrics metrics;
    QFont monoFont; // for scrambled glyphs
    std::vector<std::vector<double>> offsets; // per line, the x of each character from the line's left

    bool operator==(const ExpansionScene&) const = default;

    static QColor violetColor(); // accent on a light appearance
    static QColor lightVioletColor(); // accent on a dark appearance

    // Draws the effect at progress t with the scene origin at `origin`. Nothing happens without an active painter.
    void draw(QPainter* painter, ExpansionEffect effect, double t, QPointF origin) const;
    // Where a text caret would stand after the part of the text that the frame shows typed.
    QPointF caretPoint(ExpansionEffect effect, double t) const;
    // The y within a line of lineHeight at which a string's top must be placed so that its glyphs sit where the
    // other application draws them: centred on tall lines, on a whole-pixel baseline otherwise.
    static double computeTextTop(const QFont& font, double lineHeight);
    // A copy with the given line positions; absent entries (and indices beyond the lines) keep their values.
    ExpansionScene withLinePositions(const std::vector<std::optional<double>>& tops,
                                     const std::vector<std::optional<double>>& lefts) const;

    // The pieces of one frame, each drawing in scene coordinates.
    void drawCover(QPainter& painter) const;
    void drawPill(QPainter& painter, const ExpansionFrame::Pill& pill) const;
    void drawBubble(QPainter& painter, const ExpansionFrame::Bubble& bubble) const;
    void drawBurst(QPainter& painter, const ExpansionFrame::Burst& burst) const;
    void drawAbbreviation(QPainter& painter, const ExpansionFrame::Abbreviation& abbreviation) const;
    void drawGlint(QPainter& painter, const ExpansionFrame::Dot& glint) const;
    void drawSparks(QPainter& painter, const std::vector<ExpansionFrame::Dot>& sparks) const;
    void drawSweep(QPainter& painter, const ExpansionFrame::Sweep& sweep) const;
    void drawText(QPainter* painter, const ExpansionFrame& frame) const;
    void drawTextLayer(QPainter& painter, const ExpansionFrame& frame) const;
    // The text drawn offscreen into `rect` (scene coordinates) at the painter's device scale, blurred when blur is
    // above 0.05. A null image when the rect has no pixels.
    QImage blurredTextImage(const QPainter* painter, const ExpansionFrame& frame, QRectF rect, double blur) const;

    // The horizontal scale from scene points to device pixels, clamped to 1..3 (2 without a painter).
    static double deviceScale(const QPainter* painter);

    // The shape of a pill: the filled rounded rect and the stroked one inset by half the line width.
    struct PillShape
    {
        QRectF outer;
        double radius = 0;
        QRectF inner;
        double innerRadius = 0;
        bool operator==(const PillShape&) const = default;
    };
    static PillShape pillShape(const ExpansionFrame::Pill& pill);
    // The abbreviation's colour before its opacity is applied.
    QColor abbreviationColor(const ExpansionFrame::Abbreviation& abbreviation) const;
};

} // namespace zv
