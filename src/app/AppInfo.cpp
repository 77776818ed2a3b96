#include "AppInfo.h"

#include "uikit/UXTheme.h"

#include <limits>
#include <map>

namespace zv {

const AppBundleInfo& AppBundleInfo::compiled()
{
    static const AppBundleInfo info {QStringLiteral(ZV_DISPLAY_NAME), QStringLiteral(ZV_VERSION),
                                     QStringLiteral(ZV_BUILD_NUMBER), QStringLiteral(ZV_COPYRIGHT)};
    return info;
}

QString appDisplayName(const AppBundleInfo& info)
{
    return info.displayName.value_or(QStringLiteral("Lumeno Zivadari"));
}

QString appShortVersion(const AppBundleInfo& info)
{
    return info.shortVersion.value_or(QString());
}

qint64 appBuildNumber(const AppBundleInfo& info)
{
    return info.buildVersion ? parseBuildNumber(*info.buildVersion) : 0;
}

qint64 parseBuildNumber(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    if (text.isEmpty())
        return 0;
    // Accumulate towards the sign so that the most negative value fits as well.
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        const int digit = c.unicode() - u'0';
        const qint64 limit = negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        if (negative ? value < (limit + digit) / 10 : value > (limit - digit) / 10)
            return 0;
        value = value * 10 + (negative ? -digit : digit);
    }
    return value;
}

QString appVersionString(const AppBundleInfo& info)
{
    return QStringLiteral("%1 (%2)").arg(info.shortVersion.value_or(QStringLiteral("1.0.0")),
                                         info.buildVersion.value_or(QStringLiteral("1")));
}

QString copyrightText(const AppBundleInfo& info)
{
    return info.copyright.value_or(QString());
}

QIcon appIcon()
{
    return QIcon(QStringLiteral(":/app/lumeno-zivadari.svg"));
}

const QPixmap& smallAppIcon(bool dark)
{
    // One picture serves both appearances: the icon brings its own background.
    static std::map<bool, QPixmap> cache;
    auto it = cache.find(dark);
    if (it == cache.end())
        it = cache.emplace(dark, appIcon().pixmap(QSize(16, 16), 2.0)).first;
    return it->second;
}

void useApplicationAccent()
{
    UXPalette::accentPairs = appAccentPairs;
    UXTheme::shared().refresh();
}

} // namespace zv
