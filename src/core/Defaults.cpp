#include "Defaults.h"

#include "Files.h"
#include "Log.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace zv {

namespace {

JsonValue wrapped(const char* tag, JsonValue inner)
{
    return JsonObject {{QString::fromLatin1(tag), std::move(inner)}};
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
            return JsonObject {{QStringLiteral("$date"), d.toIso()}, {QStringLiteral("seconds"), d.seconds}};
        }
    };
    return std::visit(Visitor {}, value);
}

// Converting a double outside the 64-bit range to an integer is undefined, so such a number counts as unusable.
bool fitsInt64(double d)
{
    return d >= -9223372036854775808.0 && d < 9223372036854775808.0;
}

// The value of a form this version writes itself; anything else (a fraction without its wrapper, a list of
// other things than texts, an object of another shape, null) is absent here and kept verbatim by the caller.
DefaultsValue fromJson(const JsonValue& v)
{
    if (const bool* b = v.boolean())
        return *b;
    if (const double* d = v.number())
        return fitsInt64(*d) && double(qint64(*d)) == *d ? DefaultsValue(qint64(*d)) : DefaultsValue();
    if (const QString* s = v.string())
        return *s;
    if (const JsonArray* a = v.array()) {
        QStringList list;
        for (const JsonValue& e : *a) {
            if (!e.string())
                return std::monostate {};
            list << *e.string();
        }
        return list;
    }
    if (const JsonObject* o = v.object(); o && o->size() == 1) {
        if (const JsonValue* d = v.member(QStringLiteral("$double")); d && d->number())
            return *d->number();
        if (const JsonValue* data = v.member(QStringLiteral("$data")); data && data->string())
            return QByteArray::fromBase64(data->string()->toLatin1());
    }
    if (const JsonObject* o = v.object(); o && o->size() == 2) {
        if (const JsonValue* secs = v.member(QStringLiteral("seconds"));
            secs && secs->number() && fitsInt64(*secs->number()) && o->count(QStringLiteral("$date")))
            return Date {*secs->number()};
    }
    return std::monostate {};
}

} // namespace

QByteArray FileDefaultsBackend::encode(const DefaultsMap& values, const JsonObject& unknown)
{
    JsonObject root = unknown;
    for (const auto& [key, value] : values)
        root.insert_or_assign(key, toJson(value));
    return JsonValue(root).toJson() + '\n';
}

std::optional<DefaultsMap> FileDefaultsBackend::decode(const QByteArray& bytes, JsonObject* unknown)
{
    const auto parsed = JsonValue::parse(bytes);
    if (!parsed || !parsed->object())
        return std::nullopt;
    DefaultsMap values;
    for (const auto& [key, value] : *parsed->object()) {
        DefaultsValue v = fromJson(value);
        if (!std::holds_alternative<std::monostate>(v))
            values.emplace(key, std::move(v));
        else if (unknown)
            unknown->insert_or_assign(key, value);
    }
    return values;
}

DefaultsMap FileDefaultsBackend::load()
{
    m_unknown.clear();
    m_writable = true;
    const files::ReadResult read = files::readRegularFile(m_path, files::settingsFileLimit);
    if (read.missing)
        return {};
    if (!read.ok()) {
        setAside(read.error);
        return {};
    }
    auto values = decode(*read.bytes, &m_unknown);
    if (!values) {
        setAside(QStringLiteral("it is no JSON object"));
        return {};
    }
    return *values;
}

// The settings, the snippet folder and the sync configuration of a file that fails to read would all be lost
// at the first write; under another name the user can still repair them.
void FileDefaultsBackend::setAside(const QString& reason)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = m_path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = m_path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    if (QFile::rename(m_path, target)) {
        qCWarning(log::core).noquote() << "settings file" << m_path << "could not be read (" + reason + "); moved to"
                                       << target << "and starting from the defaults";
        return;
    }
    m_writable = false;
    qCWarning(log::core).noquote() << "settings file" << m_path
                                   << "could not be read (" + reason +
            ") nor moved aside; starting from the defaults without saving them";
}

bool FileDefaultsBackend::save(const DefaultsMap& values)
{
    if (!m_writable)
        return false;
    // A key the program sets again takes its new value; the others keep what the file held.
    for (auto it = m_unknown.begin(); it != m_unknown.end();)
        it = values.count(it->first) ? m_unknown.erase(it) : std::next(it);
    if (const Result<void> written = files::writeAtomically(m_path, encode(values, m_unknown)); !written) {
        qCWarning(log::core).noquote() << "settings not saved:" << written.error();
        return false;
    }
    return true;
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
