#pragma once

#include "ExpansionMetrics.h"
#include "ExpansionScene.h"
#include "preferences/ExpansionEffect.h"

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace zv {

// The pure decisions of the insertion overlay: whether a text gets one, where its window goes, how it fades, how the
// drawn lines are moved onto the lines the other application really laid out, and the scene it draws.
class OverlayLayout
{
public:
    static constexpr int textLimit = 2000; // user-perceived characters
    static constexpr int pieceLimit = 20; // newline-separated pieces
    static constexpr double caretDeadline = 0.3; // seconds from the request to a found caret
    static constexpr std::array<double, 3> realignDelays {0.06, 0.15, 0.30};
    static constexpr double fadeStart = 0.88;

    // Pieces of a text split at every newline character on its own (a CR LF pair separates twice).
    static int pieceCount(const QString& text);
    static bool acceptsText(const QString& text);

    struct PanelGeometry
    {
        QRectF frame; // top-left screen coordinates
        QPointF origin; // where the scene origin lies in the window
        bool operator==(const PanelGeometry&) const = default;
    };
    // The window grows around the text block by a margin on the left, top and bottom and by the margin plus a
    // room for effects that fly out to the right; the room is counted once, not on top of a second margin.
    static PanelGeometry panelGeometry(double lineHeight, double lineStartX, double caretTop,
                                       const ExpansionMetrics& metrics);

    // Progress of an effect after `elapsed` seconds; at least 1 for an effect of no duration.
    static double progress(ExpansionEffect effect, double elapsed);
    // The window's opacity at progress t: 1, then a linear fade from t 0.88 to 1.
    static double alpha(double t);

    // The point size of the drawn text: the caret's own, else the nearest whole number to lineHeight / 1.2.
    static double fontSize(std::optional<double> caretFontSize, double lineHeight);

    struct Alignment
    {
        std::vector<std::optional<double>> tops;
        std::vector<std::optional<double>> lefts;
        bool operator==(const Alignment&) const = default;
    };
    // Offsets of the measured lines from the caret line's start, with unmeasured tops filled in between and below
    // the measured ones. Nothing when a line lies implausibly far from its prediction or no top is known.
    static std::optional<Alignment> solveAlignment(const std::vector<std::optional<QRectF>>& rects,
                                                   const std::vector<double>& predictedTops,
                                                   const std::vector<double>& predictedLefts, double lineStartX,
                                                   double caretTop, double lineHeight);

    // CR LF and CR become LF, tabs four spaces; an empty text is one empty line.
    static QStringList sceneLines(const QString& text);

    struct Colors
    {
        QColor text;
        QColor violet;
        std::optional<QColor> cover;
        bool operator==(const Colors&) const = default;
    };
    static Colors colors(bool dark);

    // Measures everything the effect needs once. `indent` is where on its line the abbreviation begins.
    static ExpansionScene makeScene(const QString& text, const QString& abbreviation, const QFont& font,
                                    double lineHeight, double indent, const Colors& colors);
};

} // namespace zv
