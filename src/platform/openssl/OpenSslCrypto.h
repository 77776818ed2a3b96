#pragma once

#include "platform/Crypto.h"

namespace zv {

// Crypto over OpenSSL 3's libcrypto (EVP AES-256-GCM, SHA-256, RAND_bytes).
class OpenSslCrypto final : public Crypto
{
public:
    std::optional<QByteArray> seal(const QByteArray& key, const QByteArray& plaintext) override;
    std::optional<QByteArray> open(const QByteArray& key, const QByteArray& sealed) override;
    QByteArray sha256(const QByteArray& bytes) override;
    std::optional<QByteArray> randomBytes(int count) override;
};

} // namespace zv
