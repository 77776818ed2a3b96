#include "ClipboardCipher.h"

namespace zv {

std::optional<QByteArray> AESClipboardCipher::loadOrCreateKey(Keychain& keychain, Crypto& crypto,
                                                              const QString& service)
{
    const Keychain::Reading reading = keychain.read(service, account);
    if (reading.status == Keychain::Status::Error)
        return std::nullopt;
    if (reading.status == Keychain::Status::Found && reading.value.size() == Crypto::keySize)
        return reading.value;
    const std::optional<QByteArray> key = crypto.randomBytes(Crypto::keySize);
    if (!key)
        return std::nullopt;
    keychain.remove(service, account);
    if (!keychain.write(service, account, label, *key))
        return std::nullopt;
    return key;
}

} // namespace zv
