#include "Gallery.h"

namespace zv::gallery {

const std::vector<Entry>& entries()
{
    static const std::vector<Entry> list = [] {
        std::vector<Entry> l {
            {QStringLiteral("kit-settings"), {900, 700}, &makeKitSettings},
            {QStringLiteral("kit-about"), {900, 760}, &makeKitAbout},
            {QStringLiteral("kit-panel"), {620, 420}, &makeKitPanel},
            {QStringLiteral("about"), {}, &makeAbout},
            {QStringLiteral("welcome-continue"), {}, &makeWelcomeContinue},
            {QStringLiteral("welcome-open-settings"), {}, &makeWelcomeOpenSettings},
            {QStringLiteral("welcome-granted"), {}, &makeWelcomeGranted},
            {QStringLiteral("status-menu"), {}, &makeStatusMenu},
        };
        for (Entry& help : helpEntries())
            l.push_back(std::move(help));
        return l;
    }();
    return list;
}

} // namespace zv::gallery
