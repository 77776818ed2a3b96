#pragma once

#include "Date.h"
#include "JsonValue.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace zv {

// One stored value of the user defaults; std::monostate is "absent".
using DefaultsValue = std::variant<std::monostate, bool, qint64, double, QString, QStringList, QByteArray, Date>;
using DefaultsMap = std::map<QString, DefaultsValue>;

// Where the user defaults live. The file backend keeps them across launches; tests use the in-memory one.
class DefaultsBackend
{
public:
    virtual ~DefaultsBackend() = default;
    virtual DefaultsMap load() = 0;
    virtual bool save(const DefaultsMap& values) = 0;
};

class MemoryDefaultsBackend final : public DefaultsBackend
{
public:
    DefaultsMap load() override { return {}; }
    bool save(const DefaultsMap&) override { return true; }
};

// A JSON file, written atomically. Types that JSON lacks are wrapped: {"$double": 2.0}, {"$data": "<base64>"},
// {"$date": "<ISO 8601>"}; booleans, integers, texts and lists of texts are plain JSON. A value of any other
// form (what a newer version may write) is kept as it is and written back until the key is set again. A file
// that cannot be read is moved aside, never written over.
class FileDefaultsBackend final : public DefaultsBackend
{
public:
    explicit FileDefaultsBackend(QString path)
        : m_path(std::move(path))
    { }
    DefaultsMap load() override;
    bool save(const DefaultsMap& values) override;

    // `unknown`: members kept verbatim, written where `values` has no such key.
    static QByteArray encode(const DefaultsMap& values, const JsonObject& unknown = {});
    // Nothing when the bytes are no JSON object; values of forms this version does not know go to *unknown.
    static std::optional<DefaultsMap> decode(const QByteArray& bytes, JsonObject* unknown = nullptr);

private:
    void setAside(const QString& reason);

    QString m_path;
    JsonObject m_unknown;
    bool m_writable = true;
};

// The typed key-value store of the user's settings and state. Every write is saved at once; `changed` fires
// for a key whenever its stored value really changes.
class Defaults : public QObject
{
    Q_OBJECT
public:
    explicit Defaults(std::unique_ptr<DefaultsBackend> backend = std::make_unique<MemoryDefaultsBackend>(),
                      QObject* parent = nullptr);

    // The defaults file of this user: $XDG_CONFIG_HOME/Lumeno Zivadari/settings.json.
    static QString standardPath();

    DefaultsValue value(const QString& key) const;
    bool contains(const QString& key) const;
    QStringList keys() const;
    const DefaultsMap& all() const { return m_values; }

    // Assigning std::monostate removes the key.
    void set(const QString& key, const DefaultsValue& value);
    void remove(const QString& key) { set(key, std::monostate {}); }

    // Typed readers: the value when the key holds exactly that type, else nothing.
    std::optional<bool> boolValue(const QString& key) const { return get<bool>(key); }
    std::optional<qint64> integerValue(const QString& key) const { return get<qint64>(key); }
    std::optional<QString> textValue(const QString& key) const { return get<QString>(key); }
    std::optional<QStringList> textListValue(const QString& key) const { return get<QStringList>(key); }
    std::optional<QByteArray> bytesValue(const QString& key) const { return get<QByteArray>(key); }
    std::optional<Date> dateValue(const QString& key) const { return get<Date>(key); }

Q_SIGNALS:
    void changed(const QString& key);

private:
    template <typename T> std::optional<T> get(const QString& key) const
    {
        auto it = m_values.find(key);
        if (it == m_values.end())
            return std::nullopt;
        if (const T* v = std::get_if<T>(&it->second))
            return *v;
        return std::nullopt;
    }

    std::unique_ptr<DefaultsBackend> m_backend;
    DefaultsMap m_values;
};

} // namespace zv
