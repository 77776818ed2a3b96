#pragma once

#include <QByteArray>
#include <QString>

namespace zv {

// The user's keychain: one generic password item per service and account. "Absent" and "error" are different
// answers: a locked, missing or slow keychain is an error and says nothing about the item.
class Keychain
{
public:
    enum class Status { Found, Absent, Error };

    struct Reading
    {
        Status status = Status::Error;
        QByteArray value; // the item's bytes when found
    };

    virtual ~Keychain() = default;

    virtual Reading read(const QString& service, const QString& account) = 0;
    // Adds the item, or replaces the value of the item with this service and account; false on failure.
    virtual bool write(const QString& service, const QString& account, const QString& label,
                       const QByteArray& value) = 0;
    // Deletes every item with this service and account; true also when there was none.
    virtual bool remove(const QString& service, const QString& account) = 0;
};

} // namespace zv
