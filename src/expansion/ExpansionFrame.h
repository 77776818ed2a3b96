#pragma once

#include <optional>
#include <vector>

namespace zv {

// One moment of an insertion effect: a plain description of every element to draw. Positions are scene points,
// x 0 at the start of the first line, y 0 at its top, y growing downwards.
struct ExpansionFrame
{
    struct Abbreviation
    {
        double opacity = 1;
        double scale = 1; // font size factor
        double x = 0;
        double y = 0;
        bool centered = false; // x is the centre rather than the left edge
        double violet = 0; // how far the colour is blended towards the accent
        double white = 0; // how far it is then blended towards white (light text) or a dark violet (dark text)
        bool operator==(const Abbreviation&) const = default;
    };
    struct Ghost
    {
        double dx = 0; // from the line's resting left edge
        double opacity = 0;
        bool operator==(const Ghost&) const = default;
    };
    struct Line
    {
        double opacity = 1;
        double dx = 0;
        double dy = 0;
        double scaleY = 1; // about the line's middle
        double shade = 0; // opacity of an accent veil over the line
        std::vector<Ghost> ghosts;
        std::optional<double> decoded; // decode progress of the line
        bool operator==(const Line&) const = default;
    };
    struct Rect
    {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        bool operator==(const Rect&) const = default;
    };
    struct Pill
    {
        Rect rect;
        double corner = 0;
        double fill = 0;
        double stroke = 0;
        double lineWidth = 0;
        bool operator==(const Pill&) const = default;
    };
    struct Sweep
    {
        double x = 0; // centre of the glowing band
        double top = 0;
        double height = 0;
        double glow = 0;
        double tintStart = 0;
        double tint = 0;
        bool operator==(const Sweep&) const = default;
    };
    struct Dot
    {
        double x = 0;
        double y = 0;
        double radius = 0;
        double opacity = 0;
        bool operator==(const Dot&) const = default;
    };
    struct Bubble
    {
        double cx = 0;
        double cy = 0;
        double rx = 0;
        double ry = 0;
        double fill = 0;
        double stroke = 0;
        double lineWidth = 0;
        Rect highlight;
        double highlightOpacity = 0;
        bool operator==(const Bubble&) const = default;
    };
    struct Segment
    {
        double x1 = 0;
        double y1 = 0;
        double x2 = 0;
        double y2 = 0;
        bool operator==(const Segment&) const = default;
    };
    struct Burst
    {
        std::vector<Segment> segments;
        double opacity = 0;
        double lineWidth = 0;
        bool operator==(const Burst&) const = default;
    };

    std::optional<Abbreviation> abbreviation;
    std::vector<Line> lines;
    double blockScale = 1;
    double blur = 0; // Gaussian sigma of the whole text block, in points
    double anchorX = 0;
    double anchorY = 0;
    std::optional<double> revealX; // text is drawn only left of this x
    std::optional<Pill> pill;
    std::optional<Sweep> sweep;
    std::vector<Dot> sparks;
    std::optional<Dot> glint;
    std::optional<Bubble> bubble;
    std::optional<Burst> burst;
    std::optional<double> typed; // fraction of the characters drawn
    int decodeSeed = 0;

    static Line visibleLine() { return {}; }
    static Line hiddenLine()
    {
        Line line;
        line.opacity = 0;
        return line;
    }

    bool operator==(const ExpansionFrame&) const = default;
};

} // namespace zv
