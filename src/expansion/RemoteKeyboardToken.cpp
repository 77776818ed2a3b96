#include "RemoteKeyboardToken.h"

#include "core/BackgroundQueue.h"
#include "core/Defaults.h"
#include "platform/Keychain.h"

#include <memory>

namespace zv {

RemoteKeyboardToken::RemoteKeyboardToken(Keychain* keychain, BackgroundQueue* background)
    : m_keychain(keychain)
    , m_background(background)
{ }

void RemoteKeyboardToken::read(std::function<void(const QString& token)> done)
{
    if (!m_keychain) {
        done({});
        return;
    }
    auto token = std::make_shared<QString>();
    run(
        [keychain = m_keychain, token] {
            const Keychain::Reading reading = keychain->read(service, account);
            if (reading.status == Keychain::Status::Found)
                *token = QString::fromUtf8(reading.value);
        },
        [token, done = std::move(done)] { done(*token); });
}

void RemoteKeyboardToken::write(const QString& token)
{
    if (!m_keychain || token.isEmpty())
        return;
    run([keychain = m_keychain, value = token.toUtf8()] { keychain->write(service, account, label, value); }, {});
}

void RemoteKeyboardToken::moveOutOf(Defaults& defaults)
{
    if (!defaults.contains(settingsKey))
        return;
    write(defaults.textValue(settingsKey).value_or(QString()));
    defaults.remove(settingsKey);
}

void RemoteKeyboardToken::run(std::function<void()> work, std::function<void()> done)
{
    if (m_background) {
        m_background->run(std::move(work), std::move(done));
        return;
    }
    work();
    if (done)
        done();
}

} // namespace zv
