#pragma once

#include "ServiceEnvironment.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace zv {

// The vendor's announcement of the newest build, as served at /updates/zivadari-linux.json.
struct UpdateManifest
{
    QString version;
    qint64 build = 0;
    QUrl download;
    std::optional<QUrl> file;
    std::optional<QUrl> notes;
    std::optional<QString> minimumOS;
    bool critical = false;

    // Nothing when the body is not a JSON object with the required members of the right types.
    static std::optional<UpdateManifest> decode(const QByteArray& body);

    // A build newer than `runningBuild` whose minimum system version `os` meets.
    bool isNewer(qint64 runningBuild, const OsVersion& os) const;

    // Where a manual download starts: `file`, else `download`, each only when it is an https address.
    std::optional<QUrl> manualDownload() const;
    // The release notes, only when they are an https address.
    std::optional<QUrl> openableNotes() const;

    bool operator==(const UpdateManifest&) const = default;
};

} // namespace zv
