#pragma once

#include "ExpansionFrame.h"
#include "ExpansionMetrics.h"
#include "preferences/ExpansionEffect.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace zv {

// What every insertion effect looks like at a given progress: pure functions without state, so the overlay and any
// preview get the same frame for the same inputs.
class ExpansionAnimations
{
public:
    struct Spark
    {
        double angle = 0; // radians
        double distance = 0; // in units of lineHeight / 30
        double size = 0; // in units of lineHeight / 30
        bool operator==(const Spark&) const = default;
    };

    struct Glyph
    {
        enum class Kind { Text, Random, Hidden };
        Kind kind = Kind::Hidden;
        QString character; // the text's own character, or the scrambled one
        bool operator==(const Glyph&) const = default;
    };

    // t may lie outside 0..1; it is clamped.
    static ExpansionFrame frame(ExpansionEffect effect, double t, const ExpansionMetrics& metrics);
    // Seconds an effect plays.
    static double duration(ExpansionEffect effect);
    // One glyph per user-perceived character of the line: the revealed prefix, then at most eight scrambled
    // characters, then nothing. The same inputs always give the same glyphs.
    static std::vector<Glyph> glyphs(const QString& lineText, int lineIndex, int seed, double progress);

    // The fixed sparks of the pop effect, the same for every expansion.
    static const std::vector<Spark>& sparks();
    static const QString& decodeAlphabet();
};

// The SplitMix64 generator: a tiny, well-known stream whose outputs are the same on every platform.
class SplitMix64
{
public:
    explicit SplitMix64(std::uint64_t seed)
        : m_state(seed)
    { }
    std::uint64_t next();
    // The next output mapped to [0, 1).
    double nextUnit();

private:
    std::uint64_t m_state;
};

} // namespace zv
