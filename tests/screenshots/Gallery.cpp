#include "Gallery.h"

namespace zv::gallery {

const std::vector<Entry>& entries()
{
    static const std::vector<Entry> list {
        {QStringLiteral("kit-settings"), {900, 700}, &makeKitSettings},
        {QStringLiteral("kit-about"), {900, 760}, &makeKitAbout},
        {QStringLiteral("kit-panel"), {620, 420}, &makeKitPanel},
        {QStringLiteral("search-panel"), {520, 360}, &makeSearchPanel},
        {QStringLiteral("search-panel-empty"), {520, 360}, &makeSearchPanelEmpty},
        {QStringLiteral("history-panel"), {520, 400}, &makeHistoryPanel},
        {QStringLiteral("history-panel-off"), {520, 400}, &makeHistoryPanelOff},
        {QStringLiteral("clipboard-settings"), {640, 420}, &makeClipboardSettings},
    };
    return list;
}

} // namespace zv::gallery
