#include "SettingsSyncFile.h"

#include <QDir>
#include <QRegularExpression>

#include <cmath>

namespace zv {

namespace {

const QString otherSystems[] = {QStringLiteral("mac"), QStringLiteral("windows")};

JsonObject objectMember(const JsonObject& parent, const QString& key)
{
    auto it = parent.find(key);
    if (it != parent.end() && it->second.isObject())
        return *it->second.object();
    return {};
}

void setMembers(JsonObject& target, const JsonObject& values)
{
    for (const auto& [key, value] : values)
        target[key] = value;
}

} // namespace

const QString SettingsSyncFile::directoryName = QStringLiteral("Lumeno Settings");
const QString SettingsSyncFile::systemName = QStringLiteral("linux");

QString SettingsSyncFile::path(const QString& folder, const QString& appId)
{
    return QDir(folder).filePath(directoryName + QLatin1Char('/') + appId + QStringLiteral(".json"));
}

SettingsSyncFile::ReadResult SettingsSyncFile::read(const QByteArray& bytes, const QString& appId)
{
    const Result<JsonValue> parsed = JsonValue::parse(bytes);
    if (!parsed || !parsed->isObject())
        return ReadError::Unreadable;
    const JsonObject& root = *parsed->object();
    // The application test comes first: another application's file of a newer format is still "another app".
    if (const JsonValue* app = parsed->member(QStringLiteral("app")); app && app->string() && *app->string() != appId)
        return ReadError::OtherApp;
    if (const JsonValue* format = parsed->member(QStringLiteral("format")); format && format->number()) {
        const double f = *format->number();
        if (std::isfinite(f) && std::floor(f) == f && f > 1)
            return ReadError::NewerFormat;
    }
    std::optional<Date> modified;
    if (const JsonValue* text = parsed->member(QStringLiteral("modified")); text && text->string())
        modified = parseDate(*text->string());
    return Contents {root, modified};
}

JsonObject SettingsSyncFile::makeRoot(JsonObject root, const QString& appId, const JsonObject& sharedValues,
                                      const JsonObject& systemValues, Date modified, const QString& version,
                                      const QString& syncId)
{
    root[QStringLiteral("format")] = JsonValue(1);
    root[QStringLiteral("app")] = JsonValue(appId);
    root[QStringLiteral("modified")] = JsonValue(formatDate(modified));

    JsonObject writer = objectMember(root, QStringLiteral("writer"));
    writer[QStringLiteral("system")] = JsonValue(systemName);
    writer[QStringLiteral("version")] = JsonValue(version);
    writer[QStringLiteral("sync_id")] = JsonValue(syncId);
    root[QStringLiteral("writer")] = JsonValue(std::move(writer));

    JsonObject settings = objectMember(root, QStringLiteral("settings"));
    setMembers(settings, sharedValues);
    root[QStringLiteral("settings")] = JsonValue(std::move(settings));

    JsonObject systems = objectMember(root, QStringLiteral("system_settings"));
    JsonObject own = objectMember(systems, systemName);
    setMembers(own, systemValues);
    systems[systemName] = JsonValue(std::move(own));
    for (const QString& other : otherSystems)
        systems.try_emplace(other, JsonValue(JsonObject {}));
    root[QStringLiteral("system_settings")] = JsonValue(std::move(systems));
    return root;
}

QByteArray SettingsSyncFile::serialise(const JsonObject& root)
{
    return JsonValue(root).toJson(JsonLayout::Pretty);
}

std::optional<Date> SettingsSyncFile::parseDate(const QString& text)
{
    // Internet date-time only: full date, "T", full time with an optional fraction, "Z" or a +hh:mm offset.
    static const QRegularExpression form(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$)"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    return Date::fromIso(text);
}

QString SettingsSyncFile::formatDate(Date date)
{
    return date.wholeSeconds().toIso();
}

} // namespace zv
