#pragma once

#include "core/Date.h"
#include "core/JsonValue.h"

#include <QString>

#include <optional>
#include <variant>

namespace zv {

// The settings file shared between computers: <folder>/Lumeno Settings/<app id>.json. Shared settings live under
// "settings", each system's own under "system_settings"; everything this edition does not write is kept as read.
class SettingsSyncFile
{
public:
    struct Contents
    {
        JsonObject root;
        std::optional<Date> modified;
        friend bool operator==(const Contents&, const Contents&) = default;
    };

    enum class ReadError { Unreadable, OtherApp, NewerFormat };
    using ReadResult = std::variant<Contents, ReadError>;

    static const QString directoryName; // "Lumeno Settings"
    static const QString systemName; // this edition's member of "system_settings" and "writer"."system"

    static QString path(const QString& folder, const QString& appId);
    static ReadResult read(const QByteArray& bytes, const QString& appId);
    // The next version of the file, built over the existing root so that unknown members survive.
    static JsonObject makeRoot(JsonObject root, const QString& appId, const JsonObject& sharedValues,
                               const JsonObject& systemValues, Date modified, const QString& version,
                               const QString& syncId);
    static QByteArray serialise(const JsonObject& root);

    static std::optional<Date> parseDate(const QString& text);
    // Whole seconds, UTC, "Z": the written text and the kept date are the same instant.
    static QString formatDate(Date date);
};

} // namespace zv
