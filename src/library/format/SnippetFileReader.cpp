#include "library/format/SnippetFileReader.h"

#include "core/JsonReader.h"
#include "core/Text.h"
#include "library/format/RichTextJsonReader.h"
#include "library/format/SnippetFileMembers.h"

#include <algorithm>

namespace zv {

using namespace snippet_file;

namespace {

// The members of one snippet object as a file has them, before the rules of reading apply: nothing for a member
// that is missing or holds no text (or no date), and the members this version does not interpret.
struct SnippetMembers
{
    QString id;
    QString name;
    QString abbreviation;
    QString text;
    std::optional<QString> group;
    std::optional<Date> created;
    std::optional<Date> modified;
    std::optional<JsonValue> rich;
    JsonObject extra;
};

// The rules of reading a snippet, for the direct reading and the tree's: ids upper-cased, line breaks as LF, a
// missing creation date the distant past and a missing modification date the creation date; a rich form made for
// another text is dropped, and one of a newer format is kept as an unknown member.
Snippet snippetFrom(SnippetMembers members)
{
    Snippet s;
    s.id = text::upper(members.id);
    s.name = std::move(members.name);
    s.abbreviation = std::move(members.abbreviation);
    s.text = text::lfLineBreaks(std::move(members.text));
    if (members.group)
        s.group = text::upper(*members.group);
    s.created = members.created.value_or(Date::distantPast());
    s.modified = members.modified.value_or(s.created);
    if (members.rich) {
        RichTextJsonReading reading = RichTextJsonReader::read(*members.rich, s.text);
        switch (reading.outcome) {
        case RichTextJsonOutcome::Rich:
            s.rich = std::move(reading.rich);
            break;
        case RichTextJsonOutcome::Stale:
            break; // made for another text: dropped at the next write
        case RichTextJsonOutcome::Unrecognised:
            members.extra.emplace(QStringLiteral("rich"), std::move(*members.rich));
            break; // a newer format: kept and written back as it came
        }
    }
    s.extra = std::move(members.extra);
    return s;
}

// Reading straight from the bytes ----------------------------------------------------------------------------

// The members of a snippet that are read into its fields; each bit once per snippet.
enum Member : unsigned {
    OtherMember = 0,
    IdMember = 1 << 0,
    NameMember = 1 << 1,
    AbbreviationMember = 1 << 2,
    TextMember = 1 << 3,
    GroupMember = 1 << 4,
    CreatedMember = 1 << 5,
    ModifiedMember = 1 << 6,
    RichMember = 1 << 7,
};

Member memberNamed(const QString& key)
{
    switch (key.size()) {
    case 2:
        return key == QLatin1StringView("id") ? IdMember : OtherMember;
    case 4:
        if (key == QLatin1StringView("name"))
            return NameMember;
        if (key == QLatin1StringView("text"))
            return TextMember;
        return key == QLatin1StringView("rich") ? RichMember : OtherMember;
    case 5:
        return key == QLatin1StringView("group") ? GroupMember : OtherMember;
    case 7:
        return key == QLatin1StringView("created") ? CreatedMember : OtherMember;
    case 8:
        return key == QLatin1StringView("modified") ? ModifiedMember : OtherMember;
    case 12:
        return key == QLatin1StringView("abbreviation") ? AbbreviationMember : OtherMember;
    default:
        return OtherMember;
    }
}

// A date in plain ASCII is read without a text of its own: two for every snippet.
std::optional<Date> isoDate(QByteArrayView latin1)
{
    char16_t units[40];
    if (latin1.size() > qsizetype(std::size(units)))
        return Date::fromIso(QString::fromLatin1(latin1));
    for (qsizetype i = 0; i < latin1.size(); ++i)
        units[i] = char16_t(static_cast<unsigned char>(latin1[i]));
    return Date::fromIso(QStringView(units, latin1.size()));
}

class Reader
{
public:
    explicit Reader(QByteArrayView bytes)
        : m_json(bytes)
    { }

    std::optional<SnippetFileReader::Reading> file()
    {
        SnippetFileReader::Reading reading;
        bool hasSnippets = false;
        m_json.skipSpace();
        const bool read = m_json.members([&](QString key) {
            if (key == QLatin1StringView("zivadari"))
                return !std::exchange(hasSnippets, true) && snippetsMember(reading);
            JsonValue value;
            return m_json.value(value) && reading.root.emplace(std::move(key), std::move(value)).second;
        });
        if (!read)
            return std::nullopt;
        m_json.skipSpace();
        if (!m_json.atEnd())
            return std::nullopt;
        // No library: the tree reading says so, in its words.
        if (!hasSnippets && !reading.root.count(QStringLiteral("groups")) &&
            !reading.root.count(QStringLiteral("version")))
            return std::nullopt;
        return reading;
    }

private:
    // Any value that is not an array gives no snippets.
    bool snippetsMember(SnippetFileReader::Reading& reading)
    {
        if (m_json.peek() != '[') {
            JsonValue ignored;
            return m_json.value(ignored);
        }
        reading.snippets.reserve(estimatedSnippetCount());
        return m_json.elements([&] { return snippetElement(reading); });
    }

    // At most one snippet per opening brace in the rest of the file, and no snippet object is shorter than a few
    // bytes: room for that many spares growing the array of ten thousand snippets step by step, each step a
    // copy of the snippets so far into fresh memory.
    size_t estimatedSnippetCount() const
    {
        const QByteArrayView rest = m_json.rest();
        return size_t(std::min<qsizetype>(std::count(rest.begin(), rest.end(), '{'), rest.size() / 32));
    }

    // An object with a text id is a snippet; any other element is kept as the value it is.
    bool snippetElement(SnippetFileReader::Reading& reading)
    {
        const char* start = m_json.position();
        if (m_json.peek() == '{') {
            SnippetMembers members;
            std::optional<QString> id;
            if (!snippetObject(id, members))
                return false;
            if (id) {
                members.id = std::move(*id);
                reading.snippets.push_back(snippetFrom(std::move(members)));
                return true;
            }
            m_json.rewind(start);
        }
        JsonValue element;
        if (!m_json.value(element))
            return false;
        reading.unreadSnippets.push_back(std::move(element));
        return true;
    }

    bool snippetObject(std::optional<QString>& id, SnippetMembers& members)
    {
        unsigned seen = 0;
        return m_json.members([&](QString key) {
            const Member member = memberNamed(key);
            if (member != OtherMember && (std::exchange(seen, seen | member) & member))
                return false; // a repeated key: the tree reading decides
            return snippetMember(member, std::move(key), id, members);
        });
    }

    bool snippetMember(Member member, QString key, std::optional<QString>& id, SnippetMembers& members)
    {
        switch (member) {
        case IdMember:
            return optionalText(id);
        case NameMember:
            return text(members.name, std::move(key), members.extra);
        case AbbreviationMember:
            return text(members.abbreviation, std::move(key), members.extra);
        case TextMember:
            return text(members.text, std::move(key), members.extra);
        case GroupMember:
            return group(members.group, std::move(key), members.extra);
        case CreatedMember:
            return date(members.created, std::move(key), members.extra);
        case ModifiedMember:
            return date(members.modified, std::move(key), members.extra);
        case RichMember:
            // Null made from nullptr: clang does not take JsonValue as default-constructible at this point.
            return m_json.value(members.rich.emplace(nullptr));
        case OtherMember:
            break;
        }
        return keep(std::move(key), members.extra);
    }

    // A member read as it is, kept among the unknown ones.
    bool keep(QString key, JsonObject& extra)
    {
        JsonValue value;
        return m_json.value(value) && extra.emplace(std::move(key), std::move(value)).second;
    }

    // A text member; any other value reads as no text.
    bool optionalText(std::optional<QString>& out)
    {
        if (m_json.peek() == '"')
            return m_json.string(out.emplace());
        JsonValue ignored;
        return m_json.value(ignored);
    }

    // A text member; a value of another type is kept as it came, as the tree reading does.
    bool text(QString& out, QString key, JsonObject& extra)
    {
        if (m_json.peek() == '"')
            return m_json.string(out);
        return keep(std::move(key), extra);
    }

    // A text, or null for no group; anything else is kept as it came.
    bool group(std::optional<QString>& out, QString key, JsonObject& extra)
    {
        if (m_json.peek() == '"')
            return m_json.string(out.emplace());
        if (m_json.peek() == 'n') {
            JsonValue null;
            return m_json.value(null);
        }
        return keep(std::move(key), extra);
    }

    // A date member; a value that is no text or no date is kept as it came.
    bool date(std::optional<Date>& out, QString key, JsonObject& extra)
    {
        if (const auto plain = m_json.plainString()) {
            out = isoDate(*plain);
            if (!out)
                extra.emplace(std::move(key), QString::fromLatin1(*plain));
            return true;
        }
        if (m_json.peek() != '"')
            return keep(std::move(key), extra);
        QString read;
        if (!m_json.string(read))
            return false;
        out = Date::fromIso(read);
        if (!out)
            extra.emplace(std::move(key), std::move(read));
        return true;
    }

    JsonReader m_json;
};

// Reading through a JSON tree ---------------------------------------------------------------------------------

// Removes `key` from the object and returns what it held; a consumed member never stays behind as extra.
std::optional<JsonValue> take(JsonObject& object, const QString& key)
{
    auto node = object.extract(key);
    if (node.empty())
        return std::nullopt;
    return std::move(node.mapped());
}

// A text member, taken out of the object. A member of another type stays among the unknown members: it is written
// back as it came (a newer edition may have changed its type), not as the empty text it reads as.
QString takeText(JsonObject& object, const QString& key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->second.string())
        return {};
    QString text = *it->second.string();
    object.erase(it);
    return text;
}

// A date member, taken out when it is a date; anything else stays as it came, as for takeText.
std::optional<Date> takeDate(JsonObject& object, const QString& key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->second.string())
        return std::nullopt;
    const std::optional<Date> date = Date::fromIso(*it->second.string());
    if (date)
        object.erase(it);
    return date;
}

// The group member: a text, or null for none; anything else stays as it came.
std::optional<QString> takeGroup(JsonObject& object)
{
    const auto it = object.find(kGroup);
    if (it == object.end() || !(it->second.string() || it->second.isNull()))
        return std::nullopt;
    std::optional<QString> group;
    if (const QString* text = it->second.string())
        group = *text;
    object.erase(it);
    return group;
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
    return Tombstone {text::upper(*id->string()), *date};
}

// Whether a group or snippet element can be read at all: an object with a text "id".
bool isReadableElement(const JsonValue& element)
{
    const JsonValue* id = element.member(QStringLiteral("id"));
    return id && id->string();
}

// Reads the elements of root[key] that make valid items; the elements are moved out, not copied. With
// `unread`, the elements that make no item go there as they are, so that writing the file keeps them.
template <typename T, typename Read>
std::vector<T> readArray(JsonObject& root, const QString& key, Read read, JsonArray* unread = nullptr)
{
    std::vector<T> out;
    auto it = root.find(key);
    if (it == root.end() || !it->second.array())
        return out;
    JsonArray& elements = *it->second.array();
    out.reserve(elements.size());
    for (JsonValue& element : elements) {
        if (unread && !isReadableElement(element)) {
            unread->push_back(std::move(element));
            continue;
        }
        if (auto item = read(std::move(element)))
            out.push_back(std::move(*item));
    }
    return out;
}

// An element of "groups" or "zivadari": an object with a text "id". Moves the object's members into
// `object` and returns the id taken out of them; nothing for any other value.
std::optional<QString> takeElement(JsonValue value, JsonObject& object)
{
    JsonObject* source = value.object();
    if (!source)
        return std::nullopt;
    object = std::move(*source);
    const auto id = take(object, kId);
    if (!id || !id->string())
        return std::nullopt;
    return *id->string();
}

std::optional<SnippetGroup> groupFromJson(JsonValue value)
{
    JsonObject object;
    const auto id = takeElement(std::move(value), object);
    if (!id)
        return std::nullopt;
    SnippetGroup group;
    group.id = text::upper(*id);
    group.name = takeText(object, kName);
    group.modified = takeDate(object, kModified).value_or(Date::distantPast());
    group.extra = std::move(object);
    return group;
}

std::optional<Snippet> snippetFromJson(JsonValue value)
{
    JsonObject object;
    const auto id = takeElement(std::move(value), object);
    if (!id)
        return std::nullopt;
    SnippetMembers members;
    members.id = *id;
    members.name = takeText(object, kName);
    members.abbreviation = takeText(object, kAbbreviation);
    members.text = takeText(object, kText);
    members.group = takeGroup(object);
    members.created = takeDate(object, kCreated);
    members.modified = takeDate(object, kModified);
    members.rich = take(object, kRich);
    members.extra = std::move(object);
    return snippetFrom(std::move(members));
}

// Everything of the file's top level but its snippets: the groups, the tombstones and the members this version
// does not know.
void takeRootMembers(JsonObject& root, SnippetLibrary& lib)
{
    lib.groups = readArray<SnippetGroup>(root, kGroups, groupFromJson, &lib.unreadGroups);
    lib.deleted = readArray<Tombstone>(root, kDeleted, readTombstone);
    for (const QString& key : {kGroups, kSnippets, kDeleted})
        root.erase(key);
    // A file of a newer edition says so in its version, which a write must not lower: only the version this
    // edition writes goes, any other stays as it came.
    if (const auto version = root.find(kVersion);
        version != root.end() && version->second.number() && *version->second.number() == formatVersion)
        root.erase(version);
    lib.extra = std::move(root);
}

} // namespace

LibraryDecoding SnippetFileReader::decode(const QByteArray& bytes)
{
    // Nearly every file: the snippets straight from the bytes, without a tree of them in between.
    if (std::optional<Reading> reading = read(bytes)) {
        LibraryDecoding result;
        result.library.snippets = std::move(reading->snippets);
        result.library.unreadSnippets = std::move(reading->unreadSnippets);
        takeRootMembers(reading->root, result.library);
        return result;
    }
    return decodeThroughTree(bytes);
}

LibraryDecoding SnippetFileReader::decodeThroughTree(const QByteArray& bytes)
{
    LibraryDecoding result;
    Result<JsonValue> parsed = JsonValue::parse(bytes);
    if (!parsed) {
        result.error = LibraryDecodeError::InvalidJson;
        result.errorText = parsed.error();
        return result;
    }
    JsonValue document = std::move(parsed).value();
    JsonObject* root = document.object();
    if (!root || (!root->count(kSnippets) && !root->count(kGroups) && !root->count(kVersion))) {
        result.error = LibraryDecodeError::NotALibrary;
        result.errorText = QStringLiteral("The file holds JSON but no snippet library.");
        return result;
    }
    SnippetLibrary& lib = result.library;
    lib.snippets = readArray<Snippet>(*root, kSnippets, snippetFromJson, &lib.unreadSnippets);
    takeRootMembers(*root, lib);
    return result;
}

std::optional<SnippetFileReader::Reading> SnippetFileReader::read(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    return Reader(bytes).file();
}

} // namespace zv
