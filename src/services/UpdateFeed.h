#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace zv {

// The signed description of the newest program, beside the manifest: which build, where to fetch it, its exact
// length and SHA-256, and until when the description holds. The whole feed file is signed with Ed25519; nothing
// in it counts before the signature over its exact bytes has been checked. The feed is one JSON object:
//   {"arch":"x86_64","build":42,"expires":1767225600,"length":123456,"platform":"linux","sha256":"<64 hex>",
//    "target":"debian-12-x86_64","url":"https://...","version":"1.4"}
// The target names the system the build was made for; a program linked against one distribution release's
// libraries may not start on another, so only a build for this build's own target is installed.
// and its signature, Base64 of the 64 bytes, is served beside it with ".sig" appended to the feed's name.
struct UpdateFeed
{
    QString version;
    qint64 build = 0;
    QString platform; // "linux"
    QString arch; // as QSysInfo::buildCpuArchitecture() names it, such as "x86_64"
    QString target; // such as "debian-12-x86_64"
    QUrl url;
    // Seconds since 1970 (UTC) after which the feed is no longer believed: a feed once signed cannot keep a
    // withdrawn build on offer for ever.
    qint64 expires = 0;
    qint64 length = 0;
    QByteArray sha256; // 32 bytes

    static constexpr qint64 maxLength = qint64(1) << 30;

    // Nothing when the bytes are not a feed with every member well formed.
    static std::optional<UpdateFeed> decode(const QByteArray& bytes);
    // True when `signature` (64 bytes) over `bytes` verifies under one of the Ed25519 `publicKeys` (32 bytes
    // each).
    static bool isSigned(const QByteArray& bytes, const QByteArray& signature, const QList<QByteArray>& publicKeys);
    // The keys compiled in from the build setting ZV_UPDATE_PUBLIC_KEYS (Base64, separated by commas).
    static QList<QByteArray> builtInKeys();
    static QList<QByteArray> parseKeys(const QString& setting);
    // The target this build was made for, from the build setting ZV_UPDATE_TARGET; empty when unknown.
    static QString builtInTarget();

    // Offers, at `now` (seconds since 1970) and before it expires, the build the manifest announced
    // (`announcedBuild`), newer than `runningBuild`, for `ownTarget` and this processor, from an allowed address.
    bool suits(qint64 runningBuild, qint64 announcedBuild, double now, const QString& ownTarget) const;
};

} // namespace zv
