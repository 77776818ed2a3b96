#pragma once

#include <vector>

namespace zv {

// Measured sizes of an inserted text, in scene points: everything an effect frame needs, so that computing a frame
// never measures text.
struct ExpansionMetrics
{
    double lineHeight = 0;
    double indent = 0; // x where the abbreviation and the first line begin
    double abbreviationWidth = 0;
    std::vector<double> lineWidths;

    // The widest line, the first one counted from x 0 (it starts at the indent).
    double contentWidth() const;

    bool operator==(const ExpansionMetrics&) const = default;
};

} // namespace zv
