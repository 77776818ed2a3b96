// Reading and writing the snippet file.
#include "SnippetLibrary.h"

#include "core/Text.h"

namespace zv {

namespace {

    const QString kVersion = QStringLiteral("version");
    const QString kGroups = QStringLiteral("groups");
    const QString kSnippets = QStringLiteral("zivadari");
    const QString kDeleted = QStringLiteral("deleted");
    const QString kId = QStringLiteral("id");
    const QString kName = QStringLiteral("name");
    const QString kAbbreviation = QStringLiteral("abbreviation");
    const QString kText = QStringLiteral("text");
    const QString kGroup = QStringLiteral("group");
    const QString kCreated = QStringLiteral("created");
    const QString kModified = QStringLiteral("modified");
    const QString kRich = QStringLiteral("rich");

    // Removes `key` from the object and returns what it held; a consumed member never stays behind as extra.
    std::optional<JsonValue> take(JsonObject& object, const QString& key)
    {
        auto node = object.extract(key);
        if (node.empty())
            return std::nullopt;
        return std::move(node.mapped());
    }

    QString takeText(JsonObject& object, const QString& key)
    {
        const auto v = take(object, key);
        return v && v->string() ? *v->string() : QString();
    }

    std::optional<Date> takeDate(JsonObject& object, const QString& key)
    {
        const auto v = take(object, key);
        if (!v || !v->string())
            return std::nullopt;
        return Date::fromIso(*v->string());
    }

    std::optional<Tombstone> readTombstone(JsonValue value)
    {
        const JsonValue* id = value.member(kId);
        const JsonValue* modified = value.member(kModified);
        if (!id || !id->string() || !modified || !modified->string())
            return std::nullopt;
        const auto date = Date::fromIso(*modified->string());
        if (!date)
            return std::nullopt;
        return Tombstone { text::upper(*id->string()), *date };
    }

    // Reads the elements of root[key] that make valid items; the elements are moved out, not copied.
    template<typename T, typename Read> std::vector<T> readArray(JsonObject& root, const QString& key, Read read)
    {
        std::vector<T> out;
        auto it = root.find(key);
        if (it == root.end() || !it->second.array())
            return out;
        JsonArray& elements = *it->second.array();
        out.reserve(elements.size());
        for (JsonValue& element : elements) {
            if (auto item = read(std::move(element)))
                out.push_back(std::move(*item));
        }
        return out;
    }

} // namespace

std::optional<SnippetGroup> SnippetGroup::fromJson(JsonValue value)
{
    JsonObject* source = value.object();
    if (!source)
        return std::nullopt;
    JsonObject object = std::move(*source);
    const auto id = take(object, kId);
    if (!id || !id->string())
        return std::nullopt;
    SnippetGroup group;
    group.id = text::upper(*id->string());
    group.name = takeText(object, kName);
    group.modified = takeDate(object, kModified).value_or(Date::distantPast());
    group.extra = std::move(object);
    return group;
}

JsonValue SnippetGroup::jsonObject() const
{
    JsonObject o = extra;
    o[kId] = id;
    o[kName] = name;
    o[kModified] = modified.toIso();
    return o;
}

std::optional<Snippet> Snippet::fromJson(JsonValue value)
{
    JsonObject* source = value.object();
    if (!source)
        return std::nullopt;
    JsonObject object = std::move(*source);
    const auto id = take(object, kId);
    if (!id || !id->string())
        return std::nullopt;
    Snippet s;
    s.created = takeDate(object, kCreated).value_or(Date::distantPast());
    s.id = text::upper(*id->string());
    s.name = takeText(object, kName);
    s.abbreviation = takeText(object, kAbbreviation);
    s.text = takeText(object, kText).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (const auto group = take(object, kGroup); group && group->string())
        s.group = text::upper(*group->string());
    s.modified = takeDate(object, kModified).value_or(s.created);
    if (auto rich = object.find(kRich); rich != object.end()) {
        RichTextJsonReading reading = RichText::fromJson(rich->second, s.text);
        switch (reading.outcome) {
        case RichTextJsonOutcome::Rich:
            s.rich = std::move(reading.rich);
            object.erase(rich);
            break;
        case RichTextJsonOutcome::Stale:
            object.erase(rich); // made for another text: dropped at the next write
            break;
        case RichTextJsonOutcome::Unrecognised:
            break; // a newer format: kept and written back as it came
        }
    }
    s.extra = std::move(object);
    return s;
}

JsonValue Snippet::jsonObject() const
{
    JsonObject o = extra;
    o[kId] = id;
    o[kName] = name;
    o[kAbbreviation] = abbreviation;
    o[kText] = text;
    o[kGroup] = group ? JsonValue(*group) : JsonValue(nullptr);
    o[kCreated] = created.toIso();
    o[kModified] = modified.toIso();
    if (rich)
        o[kRich] = rich->jsonValue(text);
    return o;
}

LibraryDecoding SnippetLibrary::decode(const QByteArray& bytes)
{
    LibraryDecoding result;
    QString parseError;
    auto parsed = JsonValue::parse(bytes, &parseError);
    if (!parsed) {
        result.error = LibraryDecodeError::InvalidJson;
        result.errorText = parseError;
        return result;
    }
    JsonObject* root = parsed->object();
    if (!root || (!root->count(kSnippets) && !root->count(kGroups) && !root->count(kVersion))) {
        result.error = LibraryDecodeError::NotALibrary;
        result.errorText = QStringLiteral("The file holds JSON but no snippet library.");
        return result;
    }
    SnippetLibrary& lib = result.library;
    lib.groups = readArray<SnippetGroup>(*root, kGroups, SnippetGroup::fromJson);
    lib.zivadari = readArray<Snippet>(*root, kSnippets, Snippet::fromJson);
    lib.deleted = readArray<Tombstone>(*root, kDeleted, readTombstone);
    for (const QString& key : { kVersion, kGroups, kSnippets, kDeleted })
        root->erase(key);
    lib.extra = std::move(*root);
    return result;
}

QByteArray SnippetLibrary::jsonData(bool includeDeleted) const
{
    JsonObject root = extra;
    root[kVersion] = 1;
    JsonArray groupArray;
    groupArray.reserve(groups.size());
    for (const SnippetGroup& g : groups)
        groupArray.push_back(g.jsonObject());
    root[kGroups] = std::move(groupArray);
    JsonArray snippetArray;
    snippetArray.reserve(zivadari.size());
    for (const Snippet& s : zivadari)
        snippetArray.push_back(s.jsonObject());
    root[kSnippets] = std::move(snippetArray);
    if (includeDeleted) {
        JsonArray tombstones;
        tombstones.reserve(deleted.size());
        for (const Tombstone& t : deleted)
            tombstones.push_back(JsonObject { { kId, t.id }, { kModified, t.modified.toIso() } });
        root[kDeleted] = std::move(tombstones);
    } else {
        root.erase(kDeleted);
    }
    return JsonValue(std::move(root)).toJson(JsonLayout::Pretty);
}

} // namespace zv
