// Reading and writing the snippet file.
#include "SnippetLibrary.h"

#include "core/JsonWriter.h"
#include "core/Text.h"

#include <QJsonArray>
#include <QJsonObject>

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

    // Reads the elements of an array member that make valid items.
    template<typename T, typename Read> std::vector<T> readElements(QJsonValueConstRef value, Read read)
    {
        std::vector<T> out;
        if (value.type() != QJsonValue::Array)
            return out;
        const QJsonArray elements = value.toArray();
        out.reserve(size_t(elements.size()));
        for (QJsonValueConstRef element : elements) {
            if (auto item = read(element))
                out.push_back(std::move(*item));
        }
        return out;
    }

    // The members a snippet reads, each taken out of its object; all others stay as extra. A large library is
    // read straight from Qt's parse into this, without a JsonObject of each whole snippet.
    struct SnippetMembers
    {
        std::optional<JsonValue> id, name, abbreviation, text, group, created, modified, rich;
        JsonObject extra;

        static constexpr const QString* keys[] = { &kId, &kName, &kAbbreviation, &kText, &kGroup, &kCreated,
            &kModified, &kRich };

        std::optional<JsonValue>* slot(const QString& key)
        {
            const std::pair<const QString*, std::optional<JsonValue>*> slots[] = { { &kId, &id }, { &kName, &name },
                { &kAbbreviation, &abbreviation }, { &kText, &text }, { &kGroup, &group }, { &kCreated, &created },
                { &kModified, &modified }, { &kRich, &rich } };
            for (const auto& [slotKey, slot] : slots) {
                if (key == *slotKey)
                    return slot;
            }
            return nullptr;
        }

        static SnippetMembers take(JsonObject object)
        {
            SnippetMembers m;
            m.extra = std::move(object);
            for (const QString* key : keys)
                *m.slot(*key) = zv::take(m.extra, *key);
            return m;
        }

        // Members of a snippet object in Qt's parse. A repeated key counts once, the first time, as in JsonValue.
        static SnippetMembers take(const QJsonObject& object)
        {
            SnippetMembers m;
            for (auto it = object.begin(); it != object.end(); ++it) {
                QString key = it.key();
                if (std::optional<JsonValue>* slot = m.slot(key)) {
                    if (!*slot)
                        *slot = JsonValue::fromQt(it.value());
                } else {
                    m.extra.emplace_hint(m.extra.end(), std::move(key), JsonValue::fromQt(it.value()));
                }
            }
            return m;
        }
    };

    QString textOf(const std::optional<JsonValue>& v) { return v && v->string() ? *v->string() : QString(); }

    std::optional<Date> dateOf(const std::optional<JsonValue>& v)
    {
        if (!v || !v->string())
            return std::nullopt;
        return Date::fromIso(*v->string());
    }

    std::optional<Snippet> readSnippet(SnippetMembers m)
    {
        if (!m.id || !m.id->string())
            return std::nullopt;
        Snippet s;
        s.created = dateOf(m.created).value_or(Date::distantPast());
        s.id = text::upper(*m.id->string());
        s.name = textOf(m.name);
        s.abbreviation = textOf(m.abbreviation);
        s.text = textOf(m.text);
        if (s.text.contains(u'\r')) // spares the search set-up for the many texts without
            s.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (m.group && m.group->string())
            s.group = text::upper(*m.group->string());
        s.modified = dateOf(m.modified).value_or(s.created);
        if (m.rich) {
            RichTextJsonReading reading = RichText::fromJson(*m.rich, s.text);
            switch (reading.outcome) {
            case RichTextJsonOutcome::Rich:
                s.rich = std::move(reading.rich);
                break;
            case RichTextJsonOutcome::Stale:
                break; // made for another text: dropped at the next write
            case RichTextJsonOutcome::Unrecognised:
                m.extra.emplace(kRich, std::move(*m.rich)); // a newer format: kept and written back as it came
                break;
            }
        }
        s.extra = std::move(m.extra);
        return s;
    }

    // Writes an object made of `extra` with fields laid over it, all in key order. Fields must come in ascending
    // key order; a field replaces the extra member of its key, an omitted one removes it. This gives the layout of
    // the JsonObject that jsonObject() builds, without building it.
    class MemberWriter
    {
    public:
        MemberWriter(JsonWriter& w, const JsonObject& extra) : m_w(w), m_next(extra.begin()), m_end(extra.end())
        {
            m_w.beginObject();
        }

        template<typename WriteValue> void field(const QString& key, WriteValue writeValue)
        {
            omit(key);
            m_w.key(key);
            writeValue();
        }

        void omit(const QString& key)
        {
            while (m_next != m_end && m_next->first < key)
                writeExtra();
            if (m_next != m_end && m_next->first == key)
                ++m_next;
        }

        void finish()
        {
            while (m_next != m_end)
                writeExtra();
            m_w.endObject();
        }

    private:
        void writeExtra()
        {
            m_w.key(m_next->first);
            m_w.value(m_next->second);
            ++m_next;
        }

        JsonWriter& m_w;
        JsonObject::const_iterator m_next;
        JsonObject::const_iterator m_end;
    };

    void writeTombstone(JsonWriter& w, const Tombstone& t)
    {
        static const JsonObject none;
        MemberWriter m(w, none);
        m.field(kId, [&] { w.string(t.id); });
        m.field(kModified, [&] { w.string(t.modified.toIso()); });
        m.finish();
    }

    void writeGroup(JsonWriter& w, const SnippetGroup& g)
    {
        MemberWriter m(w, g.extra);
        m.field(kId, [&] { w.string(g.id); });
        m.field(kModified, [&] { w.string(g.modified.toIso()); });
        m.field(kName, [&] { w.string(g.name); });
        m.finish();
    }

    void writeSnippet(JsonWriter& w, const Snippet& s)
    {
        MemberWriter m(w, s.extra);
        m.field(kAbbreviation, [&] { w.string(s.abbreviation); });
        m.field(kCreated, [&] { w.string(s.created.toIso()); });
        m.field(kGroup, [&] { s.group ? w.string(*s.group) : w.null(); });
        m.field(kId, [&] { w.string(s.id); });
        m.field(kModified, [&] { w.string(s.modified.toIso()); });
        m.field(kName, [&] { w.string(s.name); });
        if (s.rich)
            m.field(kRich, [&] { w.value(s.rich->jsonValue(s.text)); });
        m.field(kText, [&] { w.string(s.text); });
        m.finish();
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
    return readSnippet(SnippetMembers::take(std::move(*source)));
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
    const auto parsed = JsonValue::parseQt(bytes, &parseError);
    if (!parsed) {
        result.error = LibraryDecodeError::InvalidJson;
        result.errorText = parseError;
        return result;
    }
    const QJsonObject root = parsed->toObject();
    if (!parsed->isObject() || (!root.contains(kSnippets) && !root.contains(kGroups) && !root.contains(kVersion))) {
        result.error = LibraryDecodeError::NotALibrary;
        result.errorText = QStringLiteral("The file holds JSON but no snippet library.");
        return result;
    }
    // The first of a repeated member counts, as in a JsonObject.
    auto groups = root.end(), snippets = root.end(), deleted = root.end();
    SnippetLibrary& lib = result.library;
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QString key = it.key();
        if (key == kGroups || key == kSnippets || key == kDeleted) {
            auto& first = key == kGroups ? groups : key == kSnippets ? snippets : deleted;
            if (first == root.end())
                first = it;
        } else if (key != kVersion) {
            lib.extra.emplace_hint(lib.extra.end(), key, JsonValue::fromQt(it.value()));
        }
    }
    auto elementsOf = [&](QJsonObject::const_iterator member, auto read) {
        using T = typename decltype(read(std::declval<QJsonValueConstRef>()))::value_type;
        return member == root.end() ? std::vector<T>() : readElements<T>(member.value(), read);
    };
    lib.groups = elementsOf(groups, [](QJsonValueConstRef e) { return SnippetGroup::fromJson(JsonValue::fromQt(e)); });
    lib.zivadari = elementsOf(snippets, [](QJsonValueConstRef e) {
        return e.type() == QJsonValue::Object ? readSnippet(SnippetMembers::take(e.toObject())) : std::nullopt;
    });
    lib.deleted = elementsOf(deleted, [](QJsonValueConstRef e) { return readTombstone(JsonValue::fromQt(e)); });
    return result;
}

QByteArray SnippetLibrary::jsonData(bool includeDeleted) const
{
    // Saved after every edit: written straight from the structs, in the layout JsonValue::toJson gives the
    // equivalent tree (jsonObject() of each item under the file's members).
    static thread_local qsizetype lastSize = 4096;
    JsonWriter w(JsonLayout::Pretty, lastSize + lastSize / 8);
    MemberWriter root(w, extra);
    if (includeDeleted) {
        root.field(kDeleted, [&] {
            w.beginArray();
            for (const Tombstone& t : deleted)
                writeTombstone(w, t);
            w.endArray();
        });
    } else {
        root.omit(kDeleted);
    }
    root.field(kGroups, [&] {
        w.beginArray();
        for (const SnippetGroup& g : groups)
            writeGroup(w, g);
        w.endArray();
    });
    root.field(kVersion, [&] { w.number(1); });
    root.field(kSnippets, [&] {
        w.beginArray();
        for (const Snippet& s : zivadari)
            writeSnippet(w, s);
        w.endArray();
    });
    root.finish();
    QByteArray out = w.take();
    lastSize = out.size();
    return out;
}

} // namespace zv
