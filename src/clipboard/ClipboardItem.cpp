#include "ClipboardItem.h"

#include "core/Text.h"

#include <QCoreApplication>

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
    // The canonical form 8-4-4-4-12 of hexadecimal digits in either case, and not the null UUID: what QUuid reads
    // from a text of this length, checked here without making a QUuid and its text for each of a thousand items.
    const QString& text = *value->string();
    if (text.size() != 36)
        return std::nullopt;
    QString upper(36, Qt::Uninitialized);
    bool allZero = true;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t u = text[i].unicode();
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (u != u'-')
                return std::nullopt;
            upper[i] = u;
            continue;
        }
        if (u >= 0x80 || text::hexDigitValue(char(u)) < 0)
            return std::nullopt;
        allZero = allZero && u == u'0';
        upper[i] = QChar(u >= u'a' ? char16_t(u - 0x20) : u);
    }
    if (allZero)
        return std::nullopt;
    return upper;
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
    for (Kind kind : {Kind::Text, Kind::RichText, Kind::Picture, Kind::Files}) {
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
        {kId, id},
        {kDate, date.seconds - referenceDateOffset},
        {kKind, rawValue(kind)},
        {kText, text},
        {kFileCount, fileCount},
        {kPinned, pinned},
        {kHash, hash},
        {kByteSize, byteSize},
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
        return QCoreApplication::translate("ClipboardKeepRule", "Items from the last %n days", nullptr,
                                           int(rule.count));
    }
    //: Settings: Keep picker option
    return QCoreApplication::translate("ClipboardKeepRule", "Last %n items", nullptr, int(rule.count));
}

} // namespace zv
