#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace zv {

// The signed description of the newest program, beside the manifest: which build, where to fetch it, and its
// exact length and SHA-256. The whole feed file is signed with Ed25519; nothing in it counts before the
// signature over its exact bytes has been checked. The feed is one JSON object:
//   {"arch":"x86_64","build":42,"length":123456,"platform":"linux","sha256":"<64 hex>","url":"https://...",
//    "version":"1.4"}
// and its signature, Base64 of the 64 bytes, is served beside it with ".sig" appended to the feed's name.
struct UpdateFeed
{
    QString version;
    qint64 build = 0;
    QString platform; // "linux"
    QString arch; // as QSysInfo::buildCpuArchitecture() names it, such as "x86_64"
    QUrl url;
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

    // Offers a build newer than `runningBuild` for this system and processor, fetched from an allowed address.
    bool suits(qint64 runningBuild) const;
};

} // namespace zv
