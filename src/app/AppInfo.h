#pragma once

#include "uikit/UXPalette.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringView>

#include <optional>

namespace zv {

// The application's information as the build wrote it; a value that is absent gives the reader's default.
struct AppBundleInfo
{
    std::optional<QString> displayName;
    std::optional<QString> shortVersion;
    std::optional<QString> buildVersion;
    std::optional<QString> copyright;

    // The values compiled into this build (CMake: the project version and ZV_BUILD_NUMBER).
    static const AppBundleInfo& compiled();
};

// The name, short version and build number of the application. The build number is a signed decimal integer
// text of 64 bits with at most one leading sign; anything else gives 0.
QString appDisplayName(const AppBundleInfo& info = AppBundleInfo::compiled());
QString appShortVersion(const AppBundleInfo& info = AppBundleInfo::compiled());
qint64 appBuildNumber(const AppBundleInfo& info = AppBundleInfo::compiled());
qint64 parseBuildNumber(QStringView text);
// The version as the About window and the settings show it: "2.3 (41)"; "1.0.0" and "1" stand in for absent parts.
QString appVersionString(const AppBundleInfo& info = AppBundleInfo::compiled());
// The copyright line of the build, or empty.
QString copyrightText(const AppBundleInfo& info = AppBundleInfo::compiled());
// The application's braces icon; the small one (16 points, for the settings footer) is made once per appearance
// and then returned as the same object.
QIcon appIcon();
const QPixmap& smallAppIcon(bool dark);

// The application's purple accent pairs, written over the kit's defaults at start-up.
inline constexpr std::array<UXColorPair, 3> appAccentPairs {{
    {0x7648D5, 0xB092ED},
    {0x7648D5, 0x5C35B2},
    {0xFFFFFF, 0xFFFFFF},
}};
void useApplicationAccent();

} // namespace zv
