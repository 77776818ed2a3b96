#pragma once

#include "platform/Keychain.h"

#include <functional>
#include <memory>

namespace zv {

// The keychain over the desktop's Secret Service (libsecret). Every call runs on one worker thread, because a
// locked or absent keyring daemon can block a call for as long as D-Bus lets it; the caller waits at most
// `timeout` seconds and then takes the call as unanswered (the worker cancels it). Locked items are an error, never
// unlocked here: unlocking would pop up a prompt from a background poll.
class SecretKeychain final : public Keychain
{
public:
    explicit SecretKeychain(double timeout = 3.0);
    ~SecretKeychain() override;

    Reading read(const QString& service, const QString& account) override;
    Problem write(const QString& service, const QString& account, const QString& label,
                  const QByteArray& value) override;
    Problem remove(const QString& service, const QString& account) override;

private:
    struct Worker;
    template <typename Result> Result runOnWorker(std::function<Result(void* cancellable)> call, Result onTimeout);

    double m_timeout;
    std::shared_ptr<Worker> m_worker;
};

} // namespace zv
