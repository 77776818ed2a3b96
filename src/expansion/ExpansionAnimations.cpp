#include "ExpansionAnimations.h"

#include "core/Text.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zv {

std::uint64_t SplitMix64::next()
{
    m_state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double SplitMix64::nextUnit()
{
    return double(next() >> 11) * 0x1.0p-53;
}

namespace {

using Line = ExpansionFrame::Line;
using Abbreviation = ExpansionFrame::Abbreviation;

double clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}
double easeOut(double x)
{
    return 1 - std::pow(1 - clamp01(x), 3);
}
double smoothstep(double x)
{
    const double c = clamp01(x);
    return 3 * c * c - 2 * c * c * c;
}
// Back-out with overshoot k: 0 at x <= 0, 1 at x >= 1, above 1 shortly before the end.
double backOut(double k, double x)
{
    const double y = clamp01(x) - 1;
    return 1 + (k + 1) * y * y * y + k * y * y;
}
double local(double p, double a, double b)
{
    return (p - a) / (b - a);
}

// Everything one frame computation shares.
struct Context
{
    double p;
    double u;
    int n;
    bool severalLines;
    double cw;
    double aw;
    double lineHeight;
    double indent;

    double stagger(double k, double d) const { return severalLines ? std::min(k / (n - 1), d) : d; }
    Abbreviation atRest() const
    {
        Abbreviation a;
        a.x = indent;
        return a;
    }
    std::vector<Line> visibleList() const { return std::vector<Line>(n, ExpansionFrame::visibleLine()); }
    std::vector<Line> hiddenList() const { return std::vector<Line>(n, ExpansionFrame::hiddenLine()); }
};

Context makeContext(double t, const ExpansionMetrics& m)
{
    Context c;
    c.p = std::isnan(t) ? 0 : clamp01(t);
    c.lineHeight = m.lineHeight;
    c.u = m.lineHeight / 30;
    c.n = std::max<int>(int(m.lineWidths.size()), 1);
    c.severalLines = m.lineWidths.size() >= 2;
    c.cw = m.contentWidth();
    c.aw = m.abbreviationWidth;
    c.indent = m.indent;
    return c;
}

void fadingAbbreviation(const Context& c, ExpansionFrame& f, double fadeEnd)
{
    const double opacity = 1 - c.p / fadeEnd;
    if (opacity > 0) {
        f.abbreviation = c.atRest();
        f.abbreviation->opacity = opacity;
    }
}

ExpansionFrame off(const Context& c)
{
    ExpansionFrame f;
    f.lines = c.visibleList();
    return f;
}

ExpansionFrame typewriter(const Context& c)
{
    ExpansionFrame f;
    if (c.p < 0.05)
        f.abbreviation = c.atRest();
    f.lines = c.visibleList();
    f.typed = smoothstep((c.p - 0.05) / (0.85 - 0.05));
    return f;
}

ExpansionFrame glide(const Context& c)
{
    ExpansionFrame f;
    fadingAbbreviation(c, f, 0.15);
    f.lines = c.hiddenList();
    const double s = c.stagger(0.48, 0.08);
    for (int j = 0; j < c.n; ++j) {
        const double e = easeOut(local(c.p, 0.15 + j * s, 0.4 + j * s));
        Line& line = f.lines[j];
        if (e >= 1) {
            line = ExpansionFrame::visibleLine();
        } else {
            line.opacity = e;
            line.dy = (1 - e) * 10 * c.u;
        }
    }
    return f;
}

ExpansionFrame pill(const Context& c)
{
    ExpansionFrame f;
    const double u = c.u;
    const double lineWidth = std::max(2 * u, 1.0);
    if (c.p < 0.2) {
        const double e = easeOut(c.p / 0.2);
        f.abbreviation = c.atRest();
        f.abbreviation->violet = e;
        f.pill = ExpansionFrame::Pill {
            {c.indent - 8 * u, -2 * u, c.aw + 16 * u, c.lineHeight}, 10 * u, 60 * e / 255, e, lineWidth};
        f.lines = c.hiddenList();
        return f;
    }
    const double k = backOut(0.6, (c.p - 0.2) / (0.6 - 0.2));
    const double fade = c.p < 0.7 ? 1 : 1 - (c.p - 0.7) / (1 - 0.7);
    if (fade > 0) {
        const double x0 = c.indent - 8 * u;
        const double w0 = c.aw + 16 * u;
        const double h0 = c.lineHeight;
        ExpansionFrame::Rect rect {x0 + k * (-8 * u - x0), -2 * u, w0 + k * ((c.cw + 24 * u) - w0),
                                   h0 + k * ((c.n * c.lineHeight + 8 * u) - h0)};
        f.pill = ExpansionFrame::Pill {rect, 12 * u, 48 * fade / 255, 200 * fade / 255, lineWidth};
    }
    f.lines = c.hiddenList();
    const double s = c.stagger(0.28, 0.05);
    for (int j = 0; j < c.n; ++j) {
        const double e = easeOut(local(c.p, 0.4 + j * s, 0.6 + j * s));
        if (e >= 1)
            f.lines[j] = ExpansionFrame::visibleLine();
        else
            f.lines[j].opacity = e;
    }
    return f;
}

ExpansionFrame sweep(const Context& c)
{
    ExpansionFrame f;
    const double u = c.u;
    fadingAbbreviation(c, f, 0.1);
    const double x = -30 * u + smoothstep((c.p - 0.1) / 0.65) * (c.cw + 130 * u);
    if (c.p < 0.75)
        f.revealX = x;
    if (c.p < 0.85) {
        const double tint = c.p < 0.6 ? 40.0 / 255 : (1 - std::min((c.p - 0.6) / 0.35, 1.0)) * 40 / 255;
        f.sweep = ExpansionFrame::Sweep {x, -4 * u, c.n * c.lineHeight + 4 * u, 200.0 / 255, -4 * u, tint};
    }
    f.lines = c.visibleList();
    return f;
}

ExpansionFrame pop(const Context& c)
{
    ExpansionFrame f;
    const double u = c.u;
    const double cx = c.indent + c.aw / 2 + 5 * u;
    const double cy = 0.4 * c.lineHeight;
    if (c.p < 0.25) {
        const double q = 4 * c.p;
        const double g = std::sin(std::numbers::pi * q);
        f.abbreviation = Abbreviation {1 - q, 1 + 0.5 * g, cx, 0.4 * c.lineHeight - 12 * u * (1 + 0.5 * g), true, 1, 0};
    }
    if (c.p > 0.08 && c.p < 0.6) {
        const double r = clamp01((c.p - 0.08) / 0.52);
        const double e = easeOut(r);
        for (const auto& spark : ExpansionAnimations::sparks()) {
            const double reach = spark.distance * u * e;
            f.sparks.push_back(
                {cx + std::cos(spark.angle) * reach, cy + std::sin(spark.angle) * reach, spark.size * u, 1 - r});
        }
    }
    f.lines = c.hiddenList();
    const double s = c.stagger(0.38, 0.07);
    for (int j = 0; j < c.n; ++j) {
        const double start = 0.2 + j * s;
        Line& line = f.lines[j];
        line.opacity = clamp01(2 * (c.p - start) / 0.12);
        line.dy = (1 - backOut(1.4, (c.p - start) / 0.3)) * (-18 * u);
        if (line.opacity == 1 && line.dy == 0)
            line = ExpansionFrame::visibleLine();
    }
    return f;
}

ExpansionFrame unfold(const Context& c)
{
    ExpansionFrame f;
    fadingAbbreviation(c, f, 0.12);
    f.lines = c.hiddenList();
    const double s = c.stagger(0.48, 0.12);
    for (int j = 0; j < c.n; ++j) {
        const double e = easeOut(local(c.p, 0.1 + j * s, 0.4 + j * s));
        Line& line = f.lines[j];
        if (e <= 0)
            continue;
        if (e >= 1) {
            line = ExpansionFrame::visibleLine();
        } else {
            line.opacity = 1;
            line.scaleY = e;
            line.shade = (1 - e) * 70 / 255;
        }
    }
    return f;
}

ExpansionFrame decode(const Context& c)
{
    ExpansionFrame f;
    if (c.p < 0.1)
        f.abbreviation = c.atRest();
    f.decodeSeed = int(c.p * 60);
    f.lines = c.hiddenList();
    const double s = c.stagger(0.28, 0.06);
    for (int j = 0; j < c.n; ++j) {
        const double start = 0.05 + j * s;
        if (c.p < start)
            continue;
        const double d = smoothstep((c.p - start) / 0.55);
        Line& line = f.lines[j];
        if (d >= 1) {
            line = ExpansionFrame::visibleLine();
        } else {
            line.opacity = 1;
            line.decoded = d;
        }
    }
    return f;
}

ExpansionFrame focus(const Context& c)
{
    ExpansionFrame f;
    const double u = c.u;
    if (c.p < 0.15) {
        f.abbreviation = c.atRest();
        f.abbreviation->opacity = 1 - c.p / 0.15;
    }
    const double e = easeOut((c.p - 0.05) / 0.75);
    f.lines = c.visibleList();
    if (e < 1) {
        for (Line& line : f.lines)
            line.opacity = std::min(1.6 * e, 1.0);
        f.blockScale = 1 + 0.06 * (1 - e);
        f.blur = 6 * u * (1 - e);
        f.anchorX = 0.1 * (c.cw + 20 * u) - 10 * u;
        f.anchorY = c.n * c.lineHeight / 2;
    }
    return f;
}

ExpansionFrame slideIn(const Context& c)
{
    ExpansionFrame f;
    const double u = c.u;
    if (c.p < 0.25) {
        const double e = easeOut(4 * c.p);
        f.abbreviation =
            Abbreviation {1 - e, (1 - 0.5 * e) + 1.0 / 19, c.indent + 30 * u * e, -24 * u * e, false, 1, 0};
        f.glint = ExpansionFrame::Dot {c.indent + 20 * u + 30 * u * e, 6 * u - 24 * u * e, 6 * u,
                                       std::min(880 * e * (1 - e) / 255, 1.0)};
    }
    f.lines = c.hiddenList();
    const double s = c.stagger(0.38, 0.08);
    for (int j = 0; j < c.n; ++j) {
        const double e = easeOut(local(c.p, 0.18 + j * s, 0.5 + j * s));
        const double r = 1 - e;
        Line& line = f.lines[j];
        if (e <= 0)
            continue;
        if (e >= 1) {
            line = ExpansionFrame::visibleLine();
            continue;
        }
        line.opacity = std::min(1.5 * e, 1.0);
        line.dx = 220 * u * r;
        const double g = 0.18 * r;
        const ExpansionFrame::Ghost ghosts[] = {
            {220 * u * r + 54 * u * r, g / 3},
            {220 * u * r + 36 * u * r, g / 2},
            {220 * u * r + 18 * u * r, g},
        };
        for (const auto& ghost : ghosts) {
            if (ghost.opacity > 0.01)
                line.ghosts.push_back(ghost);
        }
    }
    return f;
}

ExpansionFrame bubble(const Context& c)
{
    ExpansionFrame f;
    const double u = c.u;
    const double cx = c.indent + c.aw / 2 + 15 * u;
    const double cy = 14 * u;
    f.lines = c.hiddenList();
    if (c.p < 0.35) {
        const double g = smoothstep(c.p / 0.35);
        f.abbreviation = Abbreviation {1, (19 + 6 * g) / 19, cx, 2 * u - 3 * u * g, true, 0, clamp01((g - 0.25) / 0.7)};
        const double rx = (14 + 46 * g) * u;
        f.bubble = ExpansionFrame::Bubble {cx,
                                           cy,
                                           rx,
                                           0.8 * rx,
                                           (60 + 60 * g) / 255,
                                           220.0 / 255,
                                           std::max(2 * u, 1.0),
                                           {cx - 0.5 * rx, cy - 0.55 * rx, 0.3 * rx, 0.25 * rx},
                                           140.0 / 255};
        return f;
    }
    if (c.p < 0.5) {
        const double b = (c.p - 0.35) / 0.15;
        const double radius = (60 + 40 * b) * u;
        ExpansionFrame::Burst burst;
        burst.opacity = 1 - b;
        burst.lineWidth = std::max(3 * u, 1.0);
        for (int i = 0; i < 14; ++i) {
            const double angle = 2 * std::numbers::pi * i / 14;
            burst.segments.push_back({cx + 0.7 * radius * std::cos(angle), cy + 0.6 * radius * std::sin(angle),
                                      cx + radius * std::cos(angle), cy + 0.8 * radius * std::sin(angle)});
        }
        f.burst = burst;
    }
    const double s = c.stagger(0.18, 0.06);
    for (int j = 0; j < c.n; ++j) {
        const double start = 0.38 + j * s;
        Line& line = f.lines[j];
        line.opacity = easeOut((c.p - start) / 0.22);
        line.dy = (1 - backOut(1.4, (c.p - start) / 0.32)) * (-12 * u);
        if (line.opacity == 1 && line.dy == 0)
            line = ExpansionFrame::visibleLine();
    }
    return f;
}

} // namespace

ExpansionFrame ExpansionAnimations::frame(ExpansionEffect effect, double t, const ExpansionMetrics& metrics)
{
    const Context c = makeContext(t, metrics);
    switch (effect) {
    case ExpansionEffect::Off:
        return off(c);
    case ExpansionEffect::Typewriter:
        return typewriter(c);
    case ExpansionEffect::Glide:
        return glide(c);
    case ExpansionEffect::Pill:
        return pill(c);
    case ExpansionEffect::Sweep:
        return sweep(c);
    case ExpansionEffect::Pop:
        return pop(c);
    case ExpansionEffect::Unfold:
        return unfold(c);
    case ExpansionEffect::Decode:
        return decode(c);
    case ExpansionEffect::Focus:
        return focus(c);
    case ExpansionEffect::SlideIn:
        return slideIn(c);
    case ExpansionEffect::Bubble:
        return bubble(c);
    }
    return off(c);
}

double ExpansionAnimations::duration(ExpansionEffect effect)
{
    switch (effect) {
    case ExpansionEffect::Off:
        return 0;
    case ExpansionEffect::Glide:
    case ExpansionEffect::Focus:
        return 0.8;
    case ExpansionEffect::Pop:
    case ExpansionEffect::Unfold:
    case ExpansionEffect::SlideIn:
        return 0.85;
    case ExpansionEffect::Decode:
        return 0.95;
    case ExpansionEffect::Typewriter:
    case ExpansionEffect::Pill:
    case ExpansionEffect::Sweep:
    case ExpansionEffect::Bubble:
        return 0.9;
    }
    return 0;
}

const std::vector<ExpansionAnimations::Spark>& ExpansionAnimations::sparks()
{
    static const std::vector<Spark> made = [] {
        SplitMix64 generator(4);
        std::vector<Spark> sparks;
        for (int i = 0; i < 22; ++i) {
            Spark spark;
            spark.angle = 6.28 * generator.nextUnit();
            spark.distance = 30 + 60 * generator.nextUnit();
            spark.size = 2 + 2 * generator.nextUnit();
            sparks.push_back(spark);
        }
        return sparks;
    }();
    return made;
}

const QString& ExpansionAnimations::decodeAlphabet()
{
    static const QString alphabet =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789#%&@*+=<>/");
    return alphabet;
}

std::vector<ExpansionAnimations::Glyph> ExpansionAnimations::glyphs(const QString& lineText, int lineIndex, int seed,
                                                                    double progress)
{
    const QStringList characters = text::graphemes(lineText);
    const auto count = characters.size();
    const auto revealed = qsizetype(double(count) * clamp01(progress));
    // Wrapping unsigned arithmetic on purpose: the state only has to be the same for the same line and seed.
    const std::uint64_t state =
        std::uint64_t(std::int64_t(lineIndex)) * 2246822507ull + std::uint64_t(std::int64_t(seed)) * 2654435769ull + 1;
    SplitMix64 generator(state);
    const QString& alphabet = decodeAlphabet();

    std::vector<Glyph> glyphs;
    glyphs.reserve(size_t(count));
    for (qsizetype k = 0; k < count; ++k) {
        if (k < revealed)
            glyphs.push_back({Glyph::Kind::Text, characters[k]});
        else if (k >= revealed + 8 || characters[k] == QLatin1String(" "))
            glyphs.push_back({Glyph::Kind::Hidden, {}});
        else
            glyphs.push_back({Glyph::Kind::Random, QString(alphabet[qsizetype(generator.next() % 72)])});
    }
    return glyphs;
}

} // namespace zv
