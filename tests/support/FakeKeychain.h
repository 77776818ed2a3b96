#pragma once

#include "platform/Keychain.h"

#include <QMap>
#include <QPair>

#include <functional>

namespace zv::test {

// An in-memory keychain that can be made to fail (a locked or stopped keyring daemon), for the reason in `problem`.
class FakeKeychain final : public Keychain
{
public:
    Reading read(const QString& service, const QString& account) override
    {
        if (onRead)
            onRead();
        ++reads;
        if (failing)
            return {Status::Error, {}, problem};
        const auto it = items.constFind({service, account});
        if (it == items.cend())
            return {Status::Absent, {}, Problem::None};
        return {Status::Found, it.value(), Problem::None};
    }
    Problem write(const QString& service, const QString& account, const QString& label,
                  const QByteArray& value) override
    {
        ++writes;
        if (failing || failWrites)
            return problem;
        items.insert({service, account}, value);
        labels.insert({service, account}, label);
        return Problem::None;
    }
    Problem remove(const QString& service, const QString& account) override
    {
        ++removes;
        if (failing)
            return problem;
        items.remove({service, account});
        return Problem::None;
    }

    QMap<QPair<QString, QString>, QByteArray> items;
    QMap<QPair<QString, QString>, QString> labels;
    bool failing = false;
    bool failWrites = false;
    // Why the calls fail while they do.
    Problem problem = Problem::Failed;
    // Runs first in every read, on the reading thread: a test can hold the call there as a mute keyring does.
    std::function<void()> onRead;
    int reads = 0;
    int writes = 0;
    int removes = 0;
};

} // namespace zv::test
