#include "Gallery.h"

namespace zv::gallery {

const std::vector<Entry>& entries()
{
    static const std::vector<Entry> list {
        {QStringLiteral("kit-settings"), {900, 700}, &makeKitSettings},
        {QStringLiteral("kit-about"), {900, 760}, &makeKitAbout},
        {QStringLiteral("kit-panel"), {620, 420}, &makeKitPanel},
    };
    return list;
}

} // namespace zv::gallery
