#pragma once

#include "UpdateManifest.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

namespace zv {

// How this build takes a newer version: installed in place (a build with update keys, in a folder of the user's
// own), downloaded by hand from the site (a build without keys, or a place the installer refuses), or with the
// system's packages (a program the user may not replace, such as one in /usr/bin).
enum class UpdateRoute { InPlace, ManualDownload, SystemPackages };

// What one modal alert of the updates shows; the view draws it and answers with the chosen button.
struct UpdateAlert
{
    Q_DECLARE_TR_FUNCTIONS(UpdateAlert)

public:
    enum class Style { Informational, Critical };
    enum class Button { Update, WhatsNew, Later, Download, Cancel, Ok };

    Style style = Style::Informational;
    QString message;
    QString informative;
    // In order; the first is the default (Return). Later and Cancel answer Escape.
    QList<Button> buttons;

    static QString title(Button button);

    // The announcement of a newer version. In place: "Update", "What's New" when the notes are on the site,
    // "Later". By hand: "Download" in place of "Update". With the system's packages: "OK" and "What's New".
    static UpdateAlert updateAvailable(const UpdateManifest& manifest, const QString& runningVersion,
                                       const QString& siteHost, UpdateRoute route = UpdateRoute::InPlace);
    static UpdateAlert upToDate(const QString& runningVersion);
    static UpdateAlert checkFailed(const QString& siteHost);
    // The installer's failure: "Download" offers the manual download, "Cancel" closes.
    static UpdateAlert installFailed(const QString& siteHost);

    bool operator==(const UpdateAlert&) const = default;
};

} // namespace zv
