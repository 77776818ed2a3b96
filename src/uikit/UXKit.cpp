#include "UXKit.h"

#include "core/QtScheduler.h"

#include <QDesktopServices>
#include <QLocale>

namespace zv {

namespace {

Scheduler* g_scheduler = nullptr;
std::function<void(const QUrl&)> g_urlOpener;

} // namespace

void UXKit::openUrl(const QUrl& url)
{
    if (g_urlOpener)
        g_urlOpener(url);
    else
        openWebAddress(url);
}

void UXKit::setUrlOpener(std::function<void(const QUrl&)> opener)
{
    g_urlOpener = std::move(opener);
}

Scheduler& UXKit::scheduler()
{
    if (!g_scheduler) {
        static QtScheduler own;
        g_scheduler = &own;
    }
    return *g_scheduler;
}

void UXKit::setScheduler(Scheduler* scheduler)
{
    g_scheduler = scheduler;
}

bool UXKit::openWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))
        return false;
    return QDesktopServices::openUrl(url);
}

QString UXKit::preferredLanguage()
{
    const QStringList languages = QLocale::system().uiLanguages();
    return languages.isEmpty() ? QString() : languages.first();
}

} // namespace zv
