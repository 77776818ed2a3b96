#include "SnippetLibrary.h"

#include "LibraryMerge.h"
#include "core/JsonWriter.h"
#include "core/Text.h"
#include "library/format/SnippetFileReader.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

namespace zv {

bool operator==(const Snippet& a, const Snippet& b)
{
    return text::equal(a.id, b.id) && text::equal(a.name, b.name) && text::equal(a.abbreviation, b.abbreviation) &&
        text::equal(a.text, b.text) && a.rich == b.rich && text::equal(a.group, b.group) && a.created == b.created &&
        a.modified == b.modified && a.extra == b.extra;
}

size_t Snippet::hash() const
{
    return qHashMulti(0x53, text::hash(id), text::hash(name), text::hash(abbreviation), text::hash(text),
                      rich ? rich->hash() : 3, group ? text::hash(*group) : 5, created, modified,
                      hashJsonObject(extra));
}

bool operator==(const SnippetGroup& a, const SnippetGroup& b)
{
    return text::equal(a.id, b.id) && text::equal(a.name, b.name) && a.modified == b.modified && a.extra == b.extra;
}

size_t SnippetGroup::hash() const
{
    return qHashMulti(0, text::hash(id), text::hash(name), modified, hashJsonObject(extra));
}

bool operator==(const Tombstone& a, const Tombstone& b)
{
    return text::equal(a.id, b.id) && a.modified == b.modified;
}

size_t Tombstone::hash() const
{
    return qHashMulti(0, text::hash(id), modified);
}

bool operator==(const SnippetLibrary& a, const SnippetLibrary& b)
{
    return a.groups == b.groups && a.snippets == b.snippets && a.deleted == b.deleted && a.extra == b.extra &&
        a.unreadGroups == b.unreadGroups && a.unreadSnippets == b.unreadSnippets;
}

const Snippet* SnippetLibrary::snippet(const QString& id) const
{
    for (const Snippet& s : snippets) {
        if (text::sameId(s.id, id))
            return &s;
    }
    return nullptr;
}

const SnippetGroup* SnippetLibrary::group(const QString& id) const
{
    for (const SnippetGroup& g : groups) {
        if (text::sameId(g.id, id))
            return &g;
    }
    return nullptr;
}

SnippetLibrary SnippetLibrary::merge(const SnippetLibrary& file, Date now, const SnippetLibrary* base) const
{
    return LibraryMerge::merge(*this, file, now, base);
}

bool SnippetLibrary::sameContent(const SnippetLibrary& file, const SnippetLibrary& merged)
{
    return LibraryMerge::sameContent(file, merged);
}

// Reading and writing the snippet file ------------------------------------------------------------------------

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
constexpr int formatVersion = 1;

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

// Whether an item's own field `key` is written. Not when the file held a member of that name that this edition
// could not read (kept among the unknown members) and the item still holds what the reading gave instead.
bool writesOwn(const JsonObject& extra, const QString& key, bool asRead)
{
    return !asRead || !extra.count(key);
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

// Writes an object made of `extra` with fields laid over it, all in key order. Fields must come in ascending
// key order; a field replaces the extra member of its key, an omitted one removes it. This gives the layout of
// the JsonObject that jsonObject() builds, without building it.
class MemberWriter
{
public:
    MemberWriter(JsonWriter& w, const JsonObject& extra)
        : m_w(w)
        , m_next(extra.begin())
        , m_end(extra.end())
    {
        m_w.beginObject();
    }

    template <typename WriteValue> void field(const QString& key, WriteValue writeValue)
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
    if (writesOwn(g.extra, kModified, g.modified == Date::distantPast()))
        m.field(kModified, [&] { w.string(g.modified.toIso()); });
    if (writesOwn(g.extra, kName, g.name.isEmpty()))
        m.field(kName, [&] { w.string(g.name); });
    m.finish();
}

void writeSnippet(JsonWriter& w, const Snippet& s)
{
    MemberWriter m(w, s.extra);
    if (writesOwn(s.extra, kAbbreviation, s.abbreviation.isEmpty()))
        m.field(kAbbreviation, [&] { w.string(s.abbreviation); });
    if (writesOwn(s.extra, kCreated, s.created == Date::distantPast()))
        m.field(kCreated, [&] { w.string(s.created.toIso()); });
    if (writesOwn(s.extra, kGroup, !s.group))
        m.field(kGroup, [&] { s.group ? w.string(*s.group) : w.null(); });
    m.field(kId, [&] { w.string(s.id); });
    if (writesOwn(s.extra, kModified, s.modified == s.created))
        m.field(kModified, [&] { w.string(s.modified.toIso()); });
    if (writesOwn(s.extra, kName, s.name.isEmpty()))
        m.field(kName, [&] { w.string(s.name); });
    if (s.rich)
        m.field(kRich, [&] { w.value(s.rich->jsonValue(s.text)); });
    if (writesOwn(s.extra, kText, s.text.isEmpty()))
        m.field(kText, [&] { w.string(s.text); });
    m.finish();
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

// Everything of the file's top level but its snippets: the groups, the tombstones and the members this version
// does not know.
void takeRootMembers(JsonObject& root, SnippetLibrary& lib)
{
    lib.groups = readArray<SnippetGroup>(root, kGroups, SnippetGroup::fromJson, &lib.unreadGroups);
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

std::optional<SnippetGroup> SnippetGroup::fromJson(JsonValue value)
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

JsonValue SnippetGroup::jsonObject() const
{
    JsonObject o = extra;
    o[kId] = id;
    if (writesOwn(extra, kName, name.isEmpty()))
        o[kName] = name;
    if (writesOwn(extra, kModified, modified == Date::distantPast()))
        o[kModified] = modified.toIso();
    return o;
}

std::optional<Snippet> Snippet::fromJson(JsonValue value)
{
    JsonObject object;
    const auto id = takeElement(std::move(value), object);
    if (!id)
        return std::nullopt;
    SnippetFileReader::SnippetMembers members;
    members.id = *id;
    members.name = takeText(object, kName);
    members.abbreviation = takeText(object, kAbbreviation);
    members.text = takeText(object, kText);
    members.group = takeGroup(object);
    members.created = takeDate(object, kCreated);
    members.modified = takeDate(object, kModified);
    members.rich = take(object, kRich);
    members.extra = std::move(object);
    return SnippetFileReader::snippet(std::move(members));
}

JsonValue Snippet::jsonObject() const
{
    JsonObject o = extra;
    o[kId] = id;
    if (writesOwn(extra, kName, name.isEmpty()))
        o[kName] = name;
    if (writesOwn(extra, kAbbreviation, abbreviation.isEmpty()))
        o[kAbbreviation] = abbreviation;
    if (writesOwn(extra, kText, text.isEmpty()))
        o[kText] = text;
    if (writesOwn(extra, kGroup, !group))
        o[kGroup] = group ? JsonValue(*group) : JsonValue(nullptr);
    if (writesOwn(extra, kCreated, created == Date::distantPast()))
        o[kCreated] = created.toIso();
    if (writesOwn(extra, kModified, modified == created))
        o[kModified] = modified.toIso();
    if (rich)
        o[kRich] = rich->jsonValue(text);
    return o;
}

LibraryDecoding SnippetLibrary::decode(const QByteArray& bytes)
{
    // Nearly every file: the snippets straight from the bytes, without a tree of them in between.
    if (std::optional<SnippetFileReader::Reading> reading = SnippetFileReader::read(bytes)) {
        LibraryDecoding result;
        result.library.snippets = std::move(reading->snippets);
        result.library.unreadSnippets = std::move(reading->unreadSnippets);
        takeRootMembers(reading->root, result.library);
        return result;
    }
    return decodeThroughTree(bytes);
}

LibraryDecoding SnippetLibrary::decodeThroughTree(const QByteArray& bytes)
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
    lib.snippets = readArray<Snippet>(*root, kSnippets, Snippet::fromJson, &lib.unreadSnippets);
    takeRootMembers(*root, lib);
    return result;
}

namespace {

// Exactly equal members: the same text unit for unit, the same number bits. Equality of snippets is canonical
// equivalence, under which two texts that differ in their bytes can be equal.
bool identicalExtras(const JsonObject& a, const JsonObject& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return x.first == y.first && identical(x.second, y.second);
           });
}

// Dates are written in whole seconds.
bool sameWrittenDate(Date a, Date b)
{
    return std::floor(a.seconds) == std::floor(b.seconds);
}

bool identicalSnippets(const Snippet& a, const Snippet& b)
{
    return !a.rich && !b.rich && a.id == b.id && a.name == b.name && a.abbreviation == b.abbreviation &&
        a.text == b.text && a.group == b.group && sameWrittenDate(a.created, b.created) &&
        sameWrittenDate(a.modified, b.modified) && identicalExtras(a.extra, b.extra);
}

} // namespace

std::optional<QByteArrayView> SnippetEncoding::textOf(size_t index, const Snippet& snippet) const
{
    if (!snippets || index >= snippets->size() || index >= spans.size() ||
        !identicalSnippets((*snippets)[index], snippet))
        return std::nullopt;
    const auto [offset, length] = spans[index];
    return QByteArrayView(bytes.constData() + offset, length);
}

QByteArray SnippetEncoding::replacing(size_t index, const Snippet& snippet)
{
    // Written at the depth of the file's snippets, so that its lines are indented as there.
    JsonWriter w(JsonLayout::Pretty);
    w.beginObject();
    w.key(kSnippets);
    w.beginArray();
    const qsizetype start = w.position();
    writeSnippet(w, snippet);
    QByteArrayView text = w.written(start);
    text = text.sliced(text.indexOf('{'));

    const auto [offset, length] = spans.at(index);
    const qsizetype after = offset + length;
    QByteArray out(bytes.size() - length + text.size(), Qt::Uninitialized);
    char* p = out.data();
    std::memcpy(p, bytes.constData(), size_t(offset));
    std::memcpy(p + offset, text.data(), size_t(text.size()));
    std::memcpy(p + offset + text.size(), bytes.constData() + after, size_t(bytes.size() - after));
    const qsizetype shift = text.size() - length;
    spans[index].second = text.size();
    for (size_t i = index + 1; i < spans.size(); ++i)
        spans[i].first += shift;
    bytes = out;
    return out;
}

namespace {

using Spans = std::vector<std::pair<qsizetype, qsizetype>>;

// A large library's snippets are encoded in pieces of this many, on several threads, at most this many pieces
// ahead of the one put into the file's text.
constexpr size_t snippetsPerPiece = 2048;
constexpr size_t piecesAhead = 16;
constexpr size_t piecesInParallelFrom = 8;

// The JSON text of a run of snippets as elements of the file's snippet array, from the brace of the first on, and
// where each snippet's object lies in it.
struct EncodedPiece
{
    QByteArray bytes;
    qsizetype from = 0; // where the first object begins in `bytes`
    Spans spans; // from `from` on
};

EncodedPiece encodePiece(const std::vector<Snippet>& snippets, size_t from, size_t to)
{
    // Written at the depth of the file's snippets, so that its lines are indented as there.
    JsonWriter w(JsonLayout::Pretty, qsizetype(to - from) * 320);
    w.beginObject();
    w.key(kSnippets);
    w.beginArray();
    EncodedPiece piece;
    piece.spans.reserve(to - from);
    for (size_t i = from; i < to; ++i) {
        const qsizetype start = w.position();
        writeSnippet(w, snippets[i]);
        const qsizetype open = start + w.written(start).indexOf('{');
        if (i == from)
            piece.from = open;
        piece.spans.emplace_back(open - piece.from, w.position() - open);
    }
    piece.bytes = w.take();
    return piece;
}

// Encodes the snippets into the open array of `w` as one after the other would, the pieces made on helper threads
// and put in in order. With `spans`, where each snippet's object lies in `w`'s text.
void writeSnippetsInPieces(JsonWriter& w, const std::vector<Snippet>& snippets, Spans* spans,
                           const std::function<void()>& afterPiece)
{
    const size_t count = (snippets.size() + snippetsPerPiece - 1) / snippetsPerPiece;
    std::vector<std::optional<EncodedPiece>> pieces(count);
    std::mutex mutex;
    std::condition_variable changed;
    size_t next = 0; // the next piece to encode
    size_t putIn = 0; // the pieces put into `w`
    const auto encodeAhead = [&] {
        for (;;) {
            size_t i = 0;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return next >= count || next < putIn + piecesAhead; });
                if (next >= count)
                    return;
                i = next++;
            }
            EncodedPiece piece =
                encodePiece(snippets, i * snippetsPerPiece, std::min(snippets.size(), (i + 1) * snippetsPerPiece));
            const std::lock_guard lock(mutex);
            pieces[i] = std::move(piece);
            changed.notify_all();
        }
    };
    std::vector<std::thread> helpers;
    const unsigned helperCount = std::clamp(std::thread::hardware_concurrency(), 2u, 4u) - 1;
    for (unsigned h = 0; h < helperCount; ++h)
        helpers.emplace_back(encodeAhead);
    for (size_t i = 0; i < count; ++i) {
        EncodedPiece piece;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return pieces[i].has_value(); });
            piece = std::move(*std::exchange(pieces[i], std::nullopt));
            ++putIn;
            changed.notify_all();
        }
        const QByteArrayView text = QByteArrayView(piece.bytes).sliced(piece.from);
        w.encoded(text);
        if (spans) {
            const qsizetype at = w.position() - text.size();
            for (const auto& [offset, length] : piece.spans)
                spans->emplace_back(at + offset, length);
        }
        afterPiece();
    }
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace

QByteArray SnippetLibrary::jsonData(bool includeDeleted, SnippetEncoding* reuse,
                                    const std::function<void(QByteArrayView)>& progress) const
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
        for (const JsonValue& element : unreadGroups)
            w.value(element);
        w.endArray();
    });
    if (!extra.count(kVersion))
        root.field(kVersion, [&] { w.number(formatVersion); });
    qsizetype handedOn = 0;
    const auto handOn = [&] {
        if (progress)
            progress(w.written(std::exchange(handedOn, w.position())));
    };
    Spans spans;
    // Nothing to copy from an earlier encoding: a large library is encoded in pieces on several threads.
    const bool inPieces = (!reuse || !reuse->snippets) && snippets.size() >= piecesInParallelFrom * snippetsPerPiece;
    root.field(kSnippets, [&] {
        w.beginArray();
        if (reuse)
            spans.reserve(snippets.size());
        if (inPieces)
            writeSnippetsInPieces(w, snippets, reuse ? &spans : nullptr, handOn);
        for (size_t i = 0; !inPieces && i < snippets.size(); ++i) {
            const qsizetype start = w.position();
            if (const auto text = reuse ? reuse->textOf(i, snippets[i]) : std::nullopt)
                w.encoded(*text);
            else
                writeSnippet(w, snippets[i]);
            if (reuse) {
                // The object begins at its brace, after the separator the writer put before it.
                const qsizetype open = start + w.written(start).indexOf('{');
                spans.emplace_back(open, w.position() - open);
            }
        }
        for (const JsonValue& element : unreadSnippets)
            w.value(element);
        w.endArray();
    });
    root.finish();
    handOn();
    QByteArray out = w.take();
    lastSize = out.size();
    if (reuse) {
        reuse->bytes = out;
        reuse->spans = std::move(spans);
        reuse->snippets = &snippets;
    }
    return out;
}

} // namespace zv
