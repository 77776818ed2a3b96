#include "JsonValue.h"

#include "JsonReader.h"
#include "JsonWriter.h"
#include "Text.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace zv {

namespace {

QByteArrayView withoutByteOrderMark(const QByteArray& bytes)
{
    QByteArrayView body(bytes);
    return body.startsWith("\xEF\xBB\xBF") ? body.sliced(3) : body;
}

// Scalars are read through the reference into the parsed container: making a QJsonValue of each copies it
// once more.
JsonValue fromQt(QJsonValueConstRef v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double:
        return v.toDouble();
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Array: {
        const QJsonArray qa = v.toArray();
        JsonArray out;
        out.reserve(size_t(qa.size()));
        for (QJsonValueConstRef e : qa)
            out.push_back(fromQt(e));
        return out;
    }
    case QJsonValue::Object: {
        const QJsonObject qo = v.toObject();
        JsonObject out;
        for (auto it = qo.begin(); it != qo.end(); ++it)
            out.emplace_hint(out.end(), it.key(), fromQt(it.value())); // Qt iterates keys in sorted order
        return out;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return nullptr;
}

} // namespace

QByteArray jsonNumberText(double value)
{
    if (!std::isfinite(value))
        return "null";
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QByteArray::number(static_cast<qint64>(value));
    char buf[64];
    // An integral value this large must still read as a floating-point number, never as integer digits.
    const bool integral = value == std::trunc(value);
    const auto result = integral ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific)
                                 : std::to_chars(buf, buf + sizeof buf, value);
    return QByteArray(buf, int(result.ptr - buf));
}

const JsonValue* JsonValue::member(const QString& key) const
{
    const JsonObject* o = object();
    if (!o)
        return nullptr;
    auto it = o->find(key);
    return it == o->end() ? nullptr : &it->second;
}

bool operator==(const JsonObject& a, const JsonObject& b)
{
    if (a.size() != b.size())
        return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia->first != ib->first || !(ia->second == ib->second))
            return false;
    }
    return true;
}

bool operator==(const JsonValue& a, const JsonValue& b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case JsonValue::Type::String:
        return text::equal(*a.string(), *b.string());
    case JsonValue::Type::Number:
        return *a.number() == *b.number();
    case JsonValue::Type::Bool:
        return *a.boolean() == *b.boolean();
    case JsonValue::Type::Null:
        return true;
    case JsonValue::Type::Array:
        return *a.array() == *b.array();
    case JsonValue::Type::Object:
        return *a.object() == *b.object();
    }
    return false;
}

size_t hashJsonObject(const JsonObject& object)
{
    // Order-independent by construction: the map is sorted.
    size_t h = 0x0b;
    for (const auto& [key, value] : object)
        h = qHashMulti(h, key, value.hash());
    return h;
}

size_t JsonValue::hash() const
{
    const size_t tag = size_t(type()) * 0x100000001b3ULL;
    switch (type()) {
    case Type::String:
        return qHashMulti(tag, text::hash(*string()));
    case Type::Number: {
        const double d = *number() == 0 ? 0.0 : *number(); // -0 hashes like 0
        return qHashMulti(tag, d);
    }
    case Type::Bool:
        return qHashMulti(tag, *boolean() ? 1 : 2);
    case Type::Null:
        return tag;
    case Type::Array: {
        size_t h = tag;
        for (const JsonValue& e : *array())
            h = qHashMulti(h, e.hash());
        return h;
    }
    case Type::Object:
        return qHashMulti(tag, hashJsonObject(*object()));
    }
    return tag;
}

Result<JsonValue> JsonValue::parse(const QByteArray& bytes)
{
    if (auto value = JsonReader::read(withoutByteOrderMark(bytes)))
        return std::move(*value);
    // Errors and the unusual cases the fast reader leaves alone: Qt's verdict and Qt's error text.
    return parseWithQt(bytes);
}

Result<JsonValue> JsonValue::parseWithQt(const QByteArray& bytes)
{
    const QByteArrayView body = withoutByteOrderMark(bytes);
    // Qt's parser takes only an object or an array at the top level: wrap the text in an array so that any
    // single value parses, then require exactly one element.
    QByteArray wrapped;
    wrapped.reserve(body.size() + 2);
    wrapped += '[';
    wrapped += body;
    wrapped += ']';
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Failure {
            QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(qMax(0, parseError.offset - 1))};
    if (!doc.isArray() || doc.array().size() != 1)
        return Failure {QStringLiteral("the text is not one JSON value")};
    const QJsonArray array = doc.array();
    return fromQt(*array.begin());
}

QByteArray JsonValue::toJson(JsonLayout layout) const
{
    // Large files are written repeatedly (every save); start from the size of the last one to avoid regrowth.
    static thread_local qsizetype lastSize = 4096;
    JsonWriter writer(layout, lastSize + lastSize / 8);
    writer.value(*this);
    QByteArray out = writer.take();
    lastSize = out.size();
    return out;
}

bool identical(const JsonValue& a, const JsonValue& b)
{
    if (a.type() != b.type())
        return false;
    if (a.isString())
        return *a.string() == *b.string();
    if (a.isNumber())
        return std::memcmp(a.number(), b.number(), sizeof(double)) == 0;
    if (const JsonArray* array = a.array()) {
        const JsonArray& other = *b.array();
        return array->size() == other.size() && std::equal(array->begin(), array->end(), other.begin(), identical);
    }
    if (const JsonObject* object = a.object()) {
        const JsonObject& other = *b.object();
        return object->size() == other.size() &&
            std::equal(object->begin(), object->end(), other.begin(), [](const auto& x, const auto& y) {
                   return x.first == y.first && identical(x.second, y.second);
               });
    }
    return a == b;
}

} // namespace zv
