#include "ClipboardCipher.h"

namespace zv {

std::optional<QByteArray> AESClipboardCipher::loadOrCreateKey(Keychain& keychain, Crypto& crypto,
                                                              const QString& service, Keychain::Problem* problem)
{
    const auto fail = [problem](Keychain::Problem why) {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    const Keychain::Reading reading = keychain.read(service, account);
    if (reading.status == Keychain::Status::Error)
        return fail(reading.problem);
    if (reading.status == Keychain::Status::Found && reading.value.size() == Crypto::keySize)
        return reading.value;
    const std::optional<QByteArray> key = crypto.randomBytes(Crypto::keySize);
    if (!key)
        return fail(Keychain::Problem::Failed);
    keychain.remove(service, account);
    if (const Keychain::Problem written = keychain.write(service, account, label, *key);
        written != Keychain::Problem::None)
        return fail(written);
    return key;
}

} // namespace zv
