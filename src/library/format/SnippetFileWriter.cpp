#include "library/format/SnippetFileWriter.h"

#include "core/JsonWriter.h"
#include "library/format/RichTextJsonWriter.h"
#include "library/format/SnippetFileMembers.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

namespace zv {

using namespace snippet_file;

namespace {

// Whether an item's own field `key` is written. Not when the file held a member of that name that this edition
// could not read (kept among the unknown members) and the item still holds what the reading gave instead.
bool writesOwn(const JsonObject& extra, const QString& key, bool asRead)
{
    return !asRead || !extra.count(key);
}

// Writes an object made of `extra` with fields laid over it, all in key order. Fields must come in ascending
// key order; a field replaces the extra member of its key, an omitted one removes it. This gives the layout of
// the JsonObject that SnippetFileWriter::jsonObject builds, without building it.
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
        m.field(kRich, [&] { w.value(RichTextJsonWriter::jsonValue(*s.rich, s.text)); });
    if (writesOwn(s.extra, kText, s.text.isEmpty()))
        m.field(kText, [&] { w.string(s.text); });
    m.finish();
}

} // namespace

JsonValue SnippetFileWriter::jsonObject(const SnippetGroup& g)
{
    JsonObject o = g.extra;
    o[kId] = g.id;
    if (writesOwn(g.extra, kName, g.name.isEmpty()))
        o[kName] = g.name;
    if (writesOwn(g.extra, kModified, g.modified == Date::distantPast()))
        o[kModified] = g.modified.toIso();
    return o;
}

JsonValue SnippetFileWriter::jsonObject(const Snippet& s)
{
    JsonObject o = s.extra;
    o[kId] = s.id;
    if (writesOwn(s.extra, kName, s.name.isEmpty()))
        o[kName] = s.name;
    if (writesOwn(s.extra, kAbbreviation, s.abbreviation.isEmpty()))
        o[kAbbreviation] = s.abbreviation;
    if (writesOwn(s.extra, kText, s.text.isEmpty()))
        o[kText] = s.text;
    if (writesOwn(s.extra, kGroup, !s.group))
        o[kGroup] = s.group ? JsonValue(*s.group) : JsonValue(nullptr);
    if (writesOwn(s.extra, kCreated, s.created == Date::distantPast()))
        o[kCreated] = s.created.toIso();
    if (writesOwn(s.extra, kModified, s.modified == s.created))
        o[kModified] = s.modified.toIso();
    if (s.rich)
        o[kRich] = RichTextJsonWriter::jsonValue(*s.rich, s.text);
    return o;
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
    if (!snippets || index >= snippets->size() || qsizetype(index) >= spans.size() ||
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
    for (auto span = spans.begin() + qsizetype(index) + 1; span != spans.end(); ++span)
        span->first += shift;
    bytes = out;
    return out;
}

namespace {

using Spans = decltype(SnippetEncoding::spans);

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

QByteArray SnippetFileWriter::jsonData(const SnippetLibrary& library, bool includeDeleted, SnippetEncoding* reuse,
                                       const std::function<void(QByteArrayView)>& progress)
{
    // Saved after every edit: written straight from the structs, in the layout JsonValue::toJson gives the
    // equivalent tree (jsonObject() of each item under the file's members).
    static thread_local qsizetype lastSize = 4096;
    JsonWriter w(JsonLayout::Pretty, lastSize + lastSize / 8);
    MemberWriter root(w, library.extra);
    if (includeDeleted) {
        root.field(kDeleted, [&] {
            w.beginArray();
            for (const Tombstone& t : library.deleted)
                writeTombstone(w, t);
            w.endArray();
        });
    } else {
        root.omit(kDeleted);
    }
    root.field(kGroups, [&] {
        w.beginArray();
        for (const SnippetGroup& g : library.groups)
            writeGroup(w, g);
        for (const JsonValue& element : library.unreadGroups)
            w.value(element);
        w.endArray();
    });
    if (!library.extra.count(kVersion))
        root.field(kVersion, [&] { w.number(formatVersion); });
    qsizetype handedOn = 0;
    const auto handOn = [&] {
        if (progress)
            progress(w.written(std::exchange(handedOn, w.position())));
    };
    Spans spans;
    // Nothing to copy from an earlier encoding: a large library is encoded in pieces on several threads.
    const bool inPieces =
        (!reuse || !reuse->snippets) && library.snippets.size() >= piecesInParallelFrom * snippetsPerPiece;
    root.field(kSnippets, [&] {
        w.beginArray();
        if (reuse)
            spans.reserve(library.snippets.size());
        if (inPieces)
            writeSnippetsInPieces(w, library.snippets, reuse ? &spans : nullptr, handOn);
        for (size_t i = 0; !inPieces && i < library.snippets.size(); ++i) {
            const qsizetype start = w.position();
            if (const auto text = reuse ? reuse->textOf(i, library.snippets[i]) : std::nullopt)
                w.encoded(*text);
            else
                writeSnippet(w, library.snippets[i]);
            if (reuse) {
                // The object begins at its brace, after the separator the writer put before it.
                const qsizetype open = start + w.written(start).indexOf('{');
                spans.emplace_back(open, w.position() - open);
            }
        }
        for (const JsonValue& element : library.unreadSnippets)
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
        reuse->snippets = &library.snippets;
    }
    return out;
}

} // namespace zv
