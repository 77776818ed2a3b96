#include "ClipboardItem.h"

#include <QCoreApplication>
#include <QUuid>

#include <cmath>

namespace zv {

namespace {

const QString kId = QStringLiteral("id");
const QString kDate = QStringLiteral("date");
const QString kKind = QStringLiteral("kind");
const QString kText = QStringLiteral("text");
const QString kFileCount = QStringLiteral("fileCount");
const QString kPinned = QStringLiteral("pinned");
const QString kHash = QStringLiteral("hash");
const QString kByteSize = QStringLiteral("byteSize");
const QString kPaths = QStringLiteral("paths");

std::optional<QString> uuidText(const JsonValue* value)
{
    if (!value || !value->string())
        return std::nullopt;
    const QString& text = *value->string();
    const QUuid uuid = QUuid::fromString(text);
    if (text.size() != 36 || uuid.isNull())
        return std::nullopt;
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<qint64> integer(const JsonValue* value)
{
    if (!value || !value->number())
        return std::nullopt;
    const double number = *value->number();
    if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

} // namespace

QString ClipboardItem::searchText() const
{
    return paths ? text + QLatin1Char('\n') + *paths : text;
}

std::optional<ClipboardItem::Kind> ClipboardItem::kindFromRawValue(const QString& raw)
{
    for (Kind kind : { Kind::Text, Kind::RichText, Kind::Picture, Kind::Files }) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString ClipboardItem::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return QStringLiteral("text");
    case Kind::RichText:
        return QStringLiteral("rich_text");
    case Kind::Picture:
        return QStringLiteral("picture");
    case Kind::Files:
        return QStringLiteral("files");
    }
    return {};
}

JsonValue ClipboardItem::jsonValue() const
{
    JsonObject object {
        { kId, id },
        { kDate, date.seconds - referenceDateOffset },
        { kKind, rawValue(kind) },
        { kText, text },
        { kFileCount, fileCount },
        { kPinned, pinned },
        { kHash, hash },
        { kByteSize, byteSize },
    };
    if (paths)
        object[kPaths] = *paths;
    return object;
}

std::optional<ClipboardItem> ClipboardItem::fromJson(const JsonValue& value)
{
    if (!value.object())
        return std::nullopt;
    const JsonValue* date = value.member(kDate);
    const JsonValue* kind = value.member(kKind);
    const JsonValue* text = value.member(kText);
    const JsonValue* pinned = value.member(kPinned);
    const JsonValue* hash = value.member(kHash);
    const JsonValue* paths = value.member(kPaths);
    const std::optional<QString> id = uuidText(value.member(kId));
    const std::optional<qint64> fileCount = integer(value.member(kFileCount));
    const std::optional<qint64> byteSize = integer(value.member(kByteSize));
    if (!id || !date || !date->number() || !std::isfinite(*date->number()) || !kind || !kind->string() || !text ||
        !text->string() || !fileCount || !pinned || !pinned->boolean() || !hash || !hash->string() || !byteSize)
        return std::nullopt;
    if (paths && !paths->isNull() && !paths->string())
        return std::nullopt;
    const std::optional<Kind> itemKind = kindFromRawValue(*kind->string());
    if (!itemKind)
        return std::nullopt;
    ClipboardItem item;
    item.id = *id;
    item.date = Date::fromSeconds(*date->number() + referenceDateOffset);
    item.kind = *itemKind;
    item.text = *text->string();
    item.fileCount = *fileCount;
    item.pinned = *pinned->boolean();
    item.hash = *hash->string();
    item.byteSize = *byteSize;
    if (paths && paths->string())
        item.paths = *paths->string();
    return item;
}

QByteArray ClipboardItem::encodeList(const std::vector<ClipboardItem>& items)
{
    JsonArray array;
    array.reserve(items.size());
    for (const ClipboardItem& item : items)
        array.push_back(item.jsonValue());
    return JsonValue(std::move(array)).toJson(JsonLayout::Compact);
}

std::optional<std::vector<ClipboardItem>> ClipboardItem::decodeList(const QByteArray& bytes)
{
    const Result<JsonValue> value = JsonValue::parse(bytes);
    if (!value || !value->array())
        return std::nullopt;
    std::vector<ClipboardItem> items;
    items.reserve(value->array()->size());
    for (const JsonValue& element : *value->array()) {
        std::optional<ClipboardItem> item = fromJson(element);
        if (!item)
            return std::nullopt;
        items.push_back(std::move(*item));
    }
    return items;
}

QString keepRuleLabel(const ClipboardKeepRule& rule)
{
    if (rule.kind == ClipboardKeepRule::Kind::Days) {
        //: Settings: Keep picker option
        return QCoreApplication::translate("ClipboardKeepRule", "Items from the last %1 days").arg(rule.count);
    }
    //: Settings: Keep picker option
    return QCoreApplication::translate("ClipboardKeepRule", "Last %1 items").arg(rule.count);
}

} // namespace zv
