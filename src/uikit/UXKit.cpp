#include "UXKit.h"

#include "core/QtScheduler.h"

#include <QDesktopServices>
#include <QLocale>

namespace zv {

namespace {

Scheduler* g_scheduler = nullptr;

} // namespace

std::function<void(const QUrl&)> UXKit::openUrl = [](const QUrl& url) { UXKit::openWebAddress(url); };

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
