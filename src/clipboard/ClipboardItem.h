#pragma once

#include "core/Date.h"
#include "core/JsonValue.h"
#include "preferences/ClipboardKeepRule.h"

#include <QString>

#include <optional>
#include <vector>

namespace zv {

// One entry of the clipboard history. The copied content lies in a payload file of its own named after `id`.
struct ClipboardItem
{
    enum class Kind { Text, RichText, Picture, Files };

    QString id; // upper-case UUID text, the payload's file name
    Date date; // when the content was last copied
    Kind kind = Kind::Text;
    QString text; // what the row shows and the search looks in; empty for a picture
    qint64 fileCount = 0;
    bool pinned = false;
    QString hash; // 64 lowercase hex digits of the content hash
    qint64 byteSize = 0;
    std::optional<QString> paths; // files: one POSIX path per line

    // The index stores dates as seconds since 2001-01-01T00:00:00Z.
    static constexpr double referenceDateOffset = 978307200.0;

    // `text`, and for files a line feed and the paths.
    QString searchText() const;

    static std::optional<Kind> kindFromRawValue(const QString& raw);
    static QString rawValue(Kind kind);

    JsonValue jsonValue() const;
    static std::optional<ClipboardItem> fromJson(const JsonValue& value);

    // The index: a compact JSON array of the items. Reading fails as a whole on any invalid element.
    static QByteArray encodeList(const std::vector<ClipboardItem>& items);
    static std::optional<std::vector<ClipboardItem>> decodeList(const QByteArray& bytes);

    friend bool operator==(const ClipboardItem&, const ClipboardItem&) = default;
};

// The Keep picker's text for a rule: "Last 10 items", "Items from the last 7 days".
QString keepRuleLabel(const ClipboardKeepRule& rule);

} // namespace zv
