#include "platform/x11/PasteChordSpacing.h"

#include <gtest/gtest.h>

using namespace zv;

TEST(PasteChordSpacing, QtWebEngineIsToldByTheLibraryItsProcessLoaded)
{
    const struct
    {
        const char* name;
        QByteArrayView maps;
        bool webEngine;
    } cases[] = {
        {"Qt 6 WebEngine",
         "7f3a1c000000-7f3a1c200000 r-xp 00000000 08:01 1234 /usr/lib/x86_64-linux-gnu/libQt6WebEngineCore.so.6.4.2\n",
         true},
        {"Qt 6 widgets only",
         "7f3a1c000000-7f3a1c200000 r-xp 00000000 08:01 1234 /usr/lib/x86_64-linux-gnu/libQt6Widgets.so.6\n", false},
        {"its widgets library only",
         "7f3a1c000000-7f3a1c200000 r-xp 00000000 08:01 1234 /usr/lib/libQt6WebEngineWidgets.so.6\n", false},
        {"nothing read", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PasteChordSpacing::mapsShowQtWebEngine(c.maps), c.webEngine);
    }
}
