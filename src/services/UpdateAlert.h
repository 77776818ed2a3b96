#pragma once

#include "UpdateManifest.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

namespace zv {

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

    // The announcement of a newer version: "Update", "What's New" when the notes are an https address, "Later".
    static UpdateAlert updateAvailable(const UpdateManifest& manifest, const QString& runningVersion);
    static UpdateAlert upToDate(const QString& runningVersion);
    static UpdateAlert checkFailed(const QString& siteHost);
    // The installer's failure: "Download" offers the manual download, "Cancel" closes.
    static UpdateAlert installFailed(const QString& siteHost);

    bool operator==(const UpdateAlert&) const = default;
};

} // namespace zv
