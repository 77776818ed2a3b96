#pragma once

#include "platform/ApplicationCatalog.h"

namespace zv::test {

class FakeApplicationCatalog final : public ApplicationCatalog
{
public:
    std::vector<InstalledApplication> applications() const override
    {
        ++reads;
        return installed;
    }

    std::vector<InstalledApplication> installed {
        {QStringLiteral("Mousepad"), QStringLiteral("Mousepad"), QStringLiteral("org.xfce.mousepad"),
         QStringLiteral("org.xfce.mousepad")},
        {QStringLiteral("firefox-esr"), QStringLiteral("Firefox ESR"), QStringLiteral("firefox-esr"),
         QStringLiteral("firefox-esr")},
        {QStringLiteral("XTerm"), QStringLiteral("XTerm"), QStringLiteral("mini.xterm"),
         QStringLiteral("debian-xterm")},
    };
    mutable int reads = 0;
};

} // namespace zv::test
