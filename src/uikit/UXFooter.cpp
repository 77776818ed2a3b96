#include "UXFooter.h"

#include "UXFont.h"

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// The fixed extents of the sidebar's rows besides their texts.
constexpr double navRowExtent = 57; // list 8 + row 8 + icon 17 + spacing 8 + row 8 + list 8
constexpr double attentionExtent = 13; // spacing 8 + dot 7 - 2
constexpr double titleSlack = 4 + 1;
constexpr double coffeeExtent = 54 + 4; // paddings 8 + 8 + icon 16 + spacing 6 + paddings 8 + 8, slack 4
constexpr double appLineExtent = 54 + 6 + 4; // paddings 16 + icon 16 + spacing 6 + 16, name to version 6, slack 4
constexpr double minimumWidth = 200;

} // namespace

int UXFooter::sidebarWidth(const QStringList& titles, const UXFooter& footer, const QStringList& extra,
                           const Measure& measure)
{
    const Measure width = measure ? measure : Measure(&UXFont::width);
    const QFont titleFont = UXFont::system(14, QFont::DemiBold);
    const QFont linkFont = UXFont::system(12);
    const QFont appFont = UXFont::system(11);

    double widest = 0;
    for (const QString& title : titles)
        widest = std::max(widest, width(title, titleFont));
    for (const QString& title : extra)
        widest = std::max(widest, width(title, titleFont) + attentionExtent);
    const double titleTerm = widest + navRowExtent + titleSlack;
    const double linkTerm = width(footer.linkTitle, linkFont) + coffeeExtent;
    const double appTerm = width(footer.appName, appFont) + width(footer.version, appFont) + appLineExtent;
    return int(std::ceil(std::max({minimumWidth, titleTerm, linkTerm, appTerm})));
}

} // namespace zv
