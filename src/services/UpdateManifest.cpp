#include "UpdateManifest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace zv {

namespace {

std::optional<QUrl> urlMember(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

// An optional member: absent or null is nothing; any other value must decode.
template <typename T, typename Decode>
bool optionalMember(const QJsonObject& o, const char* key, Decode decode, std::optional<T>& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    out = decode(v);
    return out.has_value();
}

std::optional<qint64> integerMember(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // Beyond 2^53 a JSON number is no longer an exact integer.
    if (std::trunc(d) != d || std::fabs(d) > 9007199254740992.0)
        return std::nullopt;
    return qint64(d);
}

// An optional sign and digits only, within the 64-bit range; anything else reads as 0.
qint64 versionPiece(const QString& piece)
{
    int start = (piece.startsWith(u'+') || piece.startsWith(u'-')) ? 1 : 0;
    if (piece.size() == start)
        return 0;
    for (int i = start; i < piece.size(); ++i) {
        if (piece[i] < u'0' || piece[i] > u'9')
            return 0;
    }
    bool ok = false;
    const qint64 n = piece.toLongLong(&ok);
    return ok ? n : 0;
}

} // namespace

std::optional<UpdateManifest> UpdateManifest::decode(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();

    UpdateManifest m;
    const QJsonValue version = o.value(QLatin1String("version"));
    if (!version.isString())
        return std::nullopt;
    m.version = version.toString();
    const auto build = integerMember(o.value(QLatin1String("build")));
    const auto download = urlMember(o.value(QLatin1String("download")));
    if (!build || !download)
        return std::nullopt;
    m.build = *build;
    m.download = *download;
    if (!optionalMember(o, "file", urlMember, m.file) || !optionalMember(o, "notes", urlMember, m.notes))
        return std::nullopt;
    auto text = [](const QJsonValue& v) { return v.isString() ? std::optional(v.toString()) : std::nullopt; };
    if (!optionalMember(o, "minimum_os", text, m.minimumOS))
        return std::nullopt;
    std::optional<bool> critical;
    auto boolean = [](const QJsonValue& v) { return v.isBool() ? std::optional(v.toBool()) : std::nullopt; };
    if (!optionalMember(o, "critical", boolean, critical))
        return std::nullopt;
    m.critical = critical.value_or(false);
    return m;
}

bool UpdateManifest::isNewer(qint64 runningBuild, const std::optional<OsVersion>& running) const
{
    if (runningBuild >= build)
        return false;
    if (!minimumOS)
        return true;
    if (!running)
        return false;
    const OsVersion& os = *running;
    QList<qint64> required;
    for (const QString& piece : minimumOS->split(u'.', Qt::SkipEmptyParts))
        required.append(versionPiece(piece));
    required << 0 << 0 << 0;
    const qint64 have[3] = {os.major, os.minor, os.patch};
    for (int i = 0; i < 3; ++i) {
        if (have[i] != required[i])
            return have[i] > required[i];
    }
    return true;
}

std::optional<QUrl> UpdateManifest::manualDownload(const QString& siteHost) const
{
    if (file && isSiteAddress(*file, siteHost))
        return file;
    if (isSiteAddress(download, siteHost))
        return download;
    return std::nullopt;
}

std::optional<QUrl> UpdateManifest::openableNotes(const QString& siteHost) const
{
    if (notes && isSiteAddress(*notes, siteHost))
        return notes;
    return std::nullopt;
}

} // namespace zv
