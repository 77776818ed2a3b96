#include "UpdateFeed.h"

#include "platform/HttpTransport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

#include <openssl/evp.h>

#include <cmath>
#include <memory>

#ifndef ZV_UPDATE_PUBLIC_KEYS
#define ZV_UPDATE_PUBLIC_KEYS ""
#endif
#ifndef ZV_UPDATE_TARGET
#define ZV_UPDATE_TARGET ""
#endif

namespace zv {

namespace {

bool verifyOne(const QByteArray& bytes, const QByteArray& signature, const QByteArray& publicKey)
{
    if (publicKey.size() != 32 || signature.size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(publicKey.constData()), 32),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()), 64,
                            reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size())) == 1;
}

std::optional<qint64> integer(const QJsonValue& v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    if (std::trunc(d) != d || std::fabs(d) > 9007199254740992.0)
        return std::nullopt;
    return qint64(d);
}

} // namespace

std::optional<UpdateFeed> UpdateFeed::decode(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const auto text = [&](const char* key) { return o.value(QLatin1String(key)); };
    if (!text("version").isString() || !text("platform").isString() || !text("arch").isString() ||
        !text("url").isString() || !text("sha256").isString() || !text("target").isString())
        return std::nullopt;
    UpdateFeed feed;
    feed.version = text("version").toString();
    feed.platform = text("platform").toString();
    feed.arch = text("arch").toString();
    feed.target = text("target").toString();
    feed.url = QUrl(text("url").toString(), QUrl::StrictMode);
    const auto build = integer(text("build"));
    const auto length = integer(text("length"));
    const auto expires = integer(text("expires"));
    const QString digest = text("sha256").toString();
    feed.sha256 = QByteArray::fromHex(digest.toLatin1());
    if (!build || !length || !expires || *length <= 0 || *length > maxLength || !feed.url.isValid() ||
        digest.size() != 64 || feed.sha256.toHex() != digest.toLatin1().toLower())
        return std::nullopt;
    feed.build = *build;
    feed.length = *length;
    feed.expires = *expires;
    return feed;
}

bool UpdateFeed::isSigned(const QByteArray& bytes, const QByteArray& signature, const QList<QByteArray>& publicKeys)
{
    for (const QByteArray& key : publicKeys) {
        if (verifyOne(bytes, signature, key))
            return true;
    }
    return false;
}

QList<QByteArray> UpdateFeed::parseKeys(const QString& setting)
{
    QList<QByteArray> keys;
    for (const QString& piece : setting.split(u',', Qt::SkipEmptyParts)) {
        const auto decoded =
            QByteArray::fromBase64Encoding(piece.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && decoded.decoded.size() == 32)
            keys.append(decoded.decoded);
    }
    return keys;
}

QString UpdateFeed::builtInTarget()
{
    return QStringLiteral(ZV_UPDATE_TARGET);
}

QList<QByteArray> UpdateFeed::builtInKeys()
{
    return parseKeys(QStringLiteral(ZV_UPDATE_PUBLIC_KEYS));
}

bool UpdateFeed::suits(qint64 runningBuild, qint64 announcedBuild, double now, const QString& ownTarget) const
{
    return platform == u"linux" && arch == QSysInfo::buildCpuArchitecture() && !ownTarget.isEmpty() &&
        target == ownTarget && build > runningBuild && build == announcedBuild && now < double(expires) &&
        HttpTransport::mayFetch(url);
}

} // namespace zv
