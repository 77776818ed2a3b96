#include "UpdateAlert.h"

namespace zv {

QString UpdateAlert::title(Button button)
{
    switch (button) {
    case Button::Update:
        return tr("Update", "Update alert: installs the new version");
    case Button::WhatsNew:
        return tr("What's New", "Update alert: opens the release notes");
    case Button::Later:
        return tr("Later", "Update alert: closes it");
    case Button::Download:
        return tr("Download", "Update failure alert: opens the download page");
    case Button::Cancel:
        return tr("Cancel", "Update failure alert: closes it");
    case Button::Ok:
        return tr("OK", "Alert: closes it");
    }
    return {};
}

namespace {

// What the announcement tells a build that cannot install the update itself.
QString otherRouteText(UpdateRoute route, const QString& runningVersion, const QString& siteHost)
{
    if (route == UpdateRoute::SystemPackages)
        //: Update alert for a program installed by the system's packages; the value is the running version
        return UpdateAlert::tr("You have Lumeno Zivadari %1. Updates come with your system's packages: install this "
                               "one with your system's software updates. Your snippets and settings stay.")
            .arg(runningVersion);
    //: Update alert for a build that cannot install updates itself; the values are the running version and the
    //: vendor's host name
    return UpdateAlert::tr("You have Lumeno Zivadari %1. Download the new version from %2, then install it in place "
                           "of this one. Your snippets and settings stay.")
        .arg(runningVersion, siteHost);
}

} // namespace

UpdateAlert UpdateAlert::updateAvailable(const UpdateManifest& manifest, const QString& runningVersion,
                                         const QString& siteHost, UpdateRoute route)
{
    UpdateAlert alert;
    if (manifest.critical) {
        alert.style = Style::Critical;
        alert.message = tr("Zivadari %1 fixes an important problem",
                           "Update alert for a release that fixes a critical problem: its title. The app's name "
                           "without Lumeno. Do not translate the app's name.")
                            .arg(manifest.version);
        alert.informative = tr("Please update now. You have Lumeno Zivadari %1. Lumeno Zivadari installs the update "
                               "and opens again in a moment. Your snippets and settings stay.",
                               "Update alert for a release that fixes a critical problem")
                                .arg(runningVersion);
    } else {
        alert.message = tr("Zivadari %1 is available",
                           "Settings › General › Updates, and the title of the update alert. The app's name "
                           "without Lumeno. Do not translate the app's name.")
                            .arg(manifest.version);
        alert.informative = tr("You have Lumeno Zivadari %1. The update is free: Lumeno Zivadari installs it and "
                               "opens again in a moment. Your snippets and settings stay.",
                               "Update alert")
                                .arg(runningVersion);
    }
    if (route != UpdateRoute::InPlace) {
        const QString critical = manifest.critical ? tr("Please update now. ", "Update alert, critical") : QString();
        alert.informative = critical + otherRouteText(route, runningVersion, siteHost);
    }
    const bool notes = manifest.openableNotes(siteHost).has_value();
    switch (route) {
    case UpdateRoute::InPlace:
        alert.buttons = {Button::Update};
        break;
    case UpdateRoute::ManualDownload:
        alert.buttons = {Button::Download};
        break;
    case UpdateRoute::SystemPackages:
        alert.buttons = {Button::Ok};
        if (notes)
            alert.buttons.append(Button::WhatsNew);
        return alert;
    }
    if (notes)
        alert.buttons.append(Button::WhatsNew);
    alert.buttons.append(Button::Later);
    return alert;
}

UpdateAlert UpdateAlert::upToDate(const QString& runningVersion)
{
    UpdateAlert alert;
    alert.message =
        tr("Zivadari is up to date", "Alert title. The app's name without Lumeno. Do not translate the app's name.");
    //: Alert after a check found nothing newer; the value is the running version
    alert.informative = tr("You have the newest version, Lumeno Zivadari %1.").arg(runningVersion);
    alert.buttons = {Button::Ok};
    return alert;
}

UpdateAlert UpdateAlert::checkFailed(const QString& siteHost)
{
    UpdateAlert alert;
    alert.message = tr("Zivadari could not check for updates",
                       "Alert title. The app's name without Lumeno. Do not translate the app's name.");
    //: Alert after a failed check; the value is the vendor's host name
    alert.informative = tr("%1 could not be reached. Check the internet connection and try again.").arg(siteHost);
    alert.buttons = {Button::Ok};
    return alert;
}

UpdateAlert UpdateAlert::installFailed(const QString& siteHost)
{
    UpdateAlert alert;
    alert.message = tr("Zivadari could not install the update");
    //: Alert after a failed installation; the value is the vendor's host name
    alert.informative = tr("Download it from %1 instead, then install the new Lumeno Zivadari in place of this one. "
                           "Your snippets and settings stay.")
                            .arg(siteHost);
    alert.buttons = {Button::Download, Button::Cancel};
    return alert;
}

} // namespace zv
