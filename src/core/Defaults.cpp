#include "Defaults.h"

#include "Files.h"
#include "JsonValue.h"

#include <QFile>

namespace zv {

namespace {

JsonValue wrapped(const char* tag, JsonValue inner)
{
    return JsonObject { { QString::fromLatin1(tag), std::move(inner) } };
}

JsonValue toJson(const DefaultsValue& value)
{
    struct Visitor
    {
        JsonValue operator()(std::monostate) const { return nullptr; }
        JsonValue operator()(bool b) const { return b; }
        JsonValue operator()(qint64 i) const { return i; }
        JsonValue operator()(double d) const { return wrapped("$double", d); }
        JsonValue operator()(const QString& s) const { return s; }
        JsonValue operator()(const QStringList& list) const
        {
            JsonArray a;
            for (const QString& s : list)
                a.emplace_back(s);
            return a;
        }
        JsonValue operator()(const QByteArray& bytes) const
        {
            return wrapped("$data", QString::fromLatin1(bytes.toBase64()));
        }
        JsonValue operator()(const Date& d) const
        {
            // Sub-second precision matters for state dates, so the seconds go beside the readable text.
            return JsonObject { { QStringLiteral("$date"), d.toIso() }, { QStringLiteral("seconds"), d.seconds } };
        }
    };
    return std::visit(Visitor {}, value);
}

// Converting a double outside the 64-bit range to an integer is undefined, so such a number counts as unusable.
bool fitsInt64(double d)
{
    return d >= -9223372036854775808.0 && d < 9223372036854775808.0;
}

DefaultsValue fromJson(const JsonValue& v)
{
    if (const bool* b = v.boolean())
        return *b;
    if (const double* d = v.number())
        return fitsInt64(*d) ? DefaultsValue(qint64(*d)) : DefaultsValue();
    if (const QString* s = v.string())
        return *s;
    if (const JsonArray* a = v.array()) {
        QStringList list;
        for (const JsonValue& e : *a) {
            if (const QString* s = e.string())
                list << *s;
        }
        return list;
    }
    if (const JsonObject* o = v.object()) {
        if (const JsonValue* d = v.member(QStringLiteral("$double")); d && d->number())
            return *d->number();
        if (const JsonValue* data = v.member(QStringLiteral("$data")); data && data->string())
            return QByteArray::fromBase64(data->string()->toLatin1());
        if (const JsonValue* secs = v.member(QStringLiteral("seconds"));
            secs && secs->number() && fitsInt64(*secs->number()) && o->count(QStringLiteral("$date")))
            return Date { *secs->number() };
    }
    return std::monostate {};
}

} // namespace

QByteArray FileDefaultsBackend::encode(const DefaultsMap& values)
{
    JsonObject root;
    for (const auto& [key, value] : values)
        root.emplace(key, toJson(value));
    return JsonValue(root).toJson() + '\n';
}

DefaultsMap FileDefaultsBackend::decode(const QByteArray& bytes)
{
    DefaultsMap values;
    const auto parsed = JsonValue::parse(bytes);
    if (!parsed || !parsed->object())
        return values;
    for (const auto& [key, value] : *parsed->object()) {
        DefaultsValue v = fromJson(value);
        if (!std::holds_alternative<std::monostate>(v))
            values.emplace(key, std::move(v));
    }
    return values;
}

DefaultsMap FileDefaultsBackend::load()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decode(file.readAll());
}

bool FileDefaultsBackend::save(const DefaultsMap& values)
{
    return files::writeAtomically(m_path, encode(values));
}

Defaults::Defaults(std::unique_ptr<DefaultsBackend> backend, QObject* parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_values(m_backend->load())
{ }

QString Defaults::standardPath()
{
    return files::appConfigDir() + QStringLiteral("/settings.json");
}

DefaultsValue Defaults::value(const QString& key) const
{
    auto it = m_values.find(key);
    return it == m_values.end() ? DefaultsValue {} : it->second;
}

bool Defaults::contains(const QString& key) const
{
    return m_values.count(key) != 0;
}

QStringList Defaults::keys() const
{
    QStringList out;
    for (const auto& [key, value] : m_values)
        out << key;
    return out;
}

void Defaults::set(const QString& key, const DefaultsValue& value)
{
    const bool absent = std::holds_alternative<std::monostate>(value);
    auto it = m_values.find(key);
    if (absent ? it == m_values.end() : (it != m_values.end() && it->second == value))
        return;
    if (absent)
        m_values.erase(it);
    else
        m_values[key] = value;
    m_backend->save(m_values);
    Q_EMIT changed(key);
}

} // namespace zv
