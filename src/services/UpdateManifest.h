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

    // A build newer than `runningBuild` whose minimum `os` meets. On Linux the minimum is the C library's
    // version the build needs (such as "2.36"); an `os` that could not be read meets no minimum.
    bool isNewer(qint64 runningBuild, const std::optional<OsVersion>& os) const;

    // The manifest is not signed, so its addresses are opened only on the vendor's own site (`siteHost`, https):
    // where a manual download starts, `file`, else `download`;
    std::optional<QUrl> manualDownload(const QString& siteHost) const;
    // and the release notes.
    std::optional<QUrl> openableNotes(const QString& siteHost) const;

    bool operator==(const UpdateManifest&) const = default;
};

} // namespace zv
