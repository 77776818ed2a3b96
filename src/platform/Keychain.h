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

    // Why a call failed. Each asks something else of the user (start a keyring, unlock it, allow the access, wait
    // for it), so the callers tell them apart.
    enum class Problem {
        None,
        NoService, // no keyring on the session bus (or no session bus)
        Locked, // the keyring (or the item) is locked
        Refused, // the keyring or the user refused the access, or the user dismissed its prompt
        NoAnswer, // the keyring did not answer in time
        Failed, // any other error
    };

    struct Reading
    {
        Status status = Status::Error;
        QByteArray value; // the item's bytes when found
        Problem problem = Problem::Failed; // why, when the status is Error; None otherwise
    };

    virtual ~Keychain() = default;

    virtual Reading read(const QString& service, const QString& account) = 0;
    // Adds the item, or replaces the value of the item with this service and account; None once it is stored.
    virtual Problem write(const QString& service, const QString& account, const QString& label,
                          const QByteArray& value) = 0;
    // Deletes every item with this service and account; None also when there was none.
    virtual Problem remove(const QString& service, const QString& account) = 0;
};

} // namespace zv
