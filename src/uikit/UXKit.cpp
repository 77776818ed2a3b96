#include "UXKit.h"

#include "UXAlert.h"
#include "core/QtScheduler.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QLocale>
#include <QPushButton>

namespace zv {

namespace {

Scheduler* g_scheduler = nullptr;
std::function<bool(const QUrl&)> g_urlOpener;

} // namespace

void UXKit::openUrl(const QUrl& url)
{
    const bool opened = g_urlOpener ? g_urlOpener(url) : openWebAddress(url);
    if (!opened)
        showUnopenedAddress(url);
}

void UXKit::setUrlOpener(std::function<bool(const QUrl&)> opener)
{
    g_urlOpener = std::move(opener);
}

void UXKit::showUnopenedAddress(const QUrl& url)
{
    const bool mail = url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0;
    const QString address = mail ? url.path() : url.toString();
    const QString message = mail ? QCoreApplication::translate("UXKit", "No mail program opened the address")
                                 : QCoreApplication::translate("UXKit", "No web browser opened the link");
    //: Alert of a link that nothing opened; %1 is the address
    const QString informative = QCoreApplication::translate("UXKit", "Copy the address to open it yourself:\n%1");
    auto* alert = new UXAlert(message, informative.arg(address), QApplication::activeWindow());
    alert->setObjectName(QStringLiteral("unopenedAddress"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton* copy = alert->addButton(QCoreApplication::translate("UXKit", "Copy Address"), QMessageBox::ActionRole);
    QObject::connect(copy, &QAbstractButton::clicked, copy,
                     [address] { QGuiApplication::clipboard()->setText(address); });
    alert->addOkButton();
    alert->open();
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
