#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace zv {

class JsonValue;
using JsonArray = std::vector<JsonValue>;
// Sorted by key so that writing needs no extra sort; member order carries no meaning.
using JsonObject = std::map<QString, JsonValue>;

enum class JsonLayout { Pretty, Compact };

// A JSON value as the snippet and settings files hold it. Numbers are doubles; strings compare by
// canonical equivalence; equality and hashing follow the rules the file formats rely on.
class JsonValue
{
public:
    enum class Type { String, Number, Bool, Null, Array, Object };

    JsonValue() = default; // null
    JsonValue(std::nullptr_t) { }
    JsonValue(const QString& s)
        : m_value(s)
    { }
    JsonValue(const char* s)
        : m_value(QString::fromUtf8(s))
    { }
    JsonValue(double d)
        : m_value(d)
    { }
    JsonValue(int i)
        : m_value(double(i))
    { }
    JsonValue(qint64 i)
        : m_value(double(i))
    { }
    JsonValue(bool b)
        : m_value(b)
    { }
    JsonValue(JsonArray a)
        : m_value(std::move(a))
    { }
    JsonValue(JsonObject o)
        : m_value(std::move(o))
    { }

    Type type() const { return Type(m_value.index()); }
    bool isString() const { return type() == Type::String; }
    bool isNumber() const { return type() == Type::Number; }
    bool isBool() const { return type() == Type::Bool; }
    bool isNull() const { return type() == Type::Null; }
    bool isArray() const { return type() == Type::Array; }
    bool isObject() const { return type() == Type::Object; }

    // Typed access; each returns nullptr when the value holds another case.
    const QString* string() const { return std::get_if<QString>(&m_value); }
    const double* number() const { return std::get_if<double>(&m_value); }
    const bool* boolean() const { return std::get_if<bool>(&m_value); }
    const JsonArray* array() const { return std::get_if<JsonArray>(&m_value); }
    const JsonObject* object() const { return std::get_if<JsonObject>(&m_value); }
    JsonArray* array() { return std::get_if<JsonArray>(&m_value); }
    JsonObject* object() { return std::get_if<JsonObject>(&m_value); }

    // Member lookup on an object; nullptr for a missing member or a value that is no object.
    const JsonValue* member(const QString& key) const;

    friend bool operator==(const JsonValue& a, const JsonValue& b);
    size_t hash() const;

    // Parses one JSON value of any kind (also a bare string or number at the top level).
    // A UTF-8 byte-order mark is skipped. A failure carries Qt's text for it.
    static Result<JsonValue> parse(const QByteArray& bytes);
    // The same with Qt's parser alone. parse() reads plain standard JSON itself (JsonReader) and leaves errors and
    // unusual text to this; it is also the reference the reader is fuzzed against.
    static Result<JsonValue> parseWithQt(const QByteArray& bytes);

    // Sorted keys, "/" not escaped, integral numbers below 1e15 as integers.
    QByteArray toJson(JsonLayout layout = JsonLayout::Pretty) const;

private:
    std::variant<QString, double, bool, std::nullptr_t, JsonArray, JsonObject> m_value {nullptr};
};

bool operator==(const JsonObject& a, const JsonObject& b);

// Same value down to the exact text of strings and the bits of numbers; `==` is more lenient (canonical
// equivalence, -0 == 0). Used to check that two readers of one text agree.
bool identical(const JsonValue& a, const JsonValue& b);
size_t hashJsonObject(const JsonObject& object);

// Text form of a number by the file rule: integral with magnitude below 1e15 as an integer, anything else as
// the shortest floating-point text that reads back to the same double. Non-finite numbers have no JSON form
// and are written as null.
QByteArray jsonNumberText(double value);

} // namespace zv
