#include "ExpansionMetrics.h"

#include <algorithm>

namespace zv {

double ExpansionMetrics::contentWidth() const
{
    if (lineWidths.empty())
        return indent;
    double widest = lineWidths.front() + indent;
    for (size_t i = 1; i < lineWidths.size(); ++i)
        widest = std::max(widest, lineWidths[i]);
    return widest;
}

} // namespace zv
