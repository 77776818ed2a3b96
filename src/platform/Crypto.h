#pragma once

#include <QByteArray>

#include <optional>

namespace zv {

// Authenticated encryption, hashing and random bytes.
class Crypto
{
public:
    static constexpr int keySize = 32;
    static constexpr int nonceSize = 12;
    static constexpr int tagSize = 16;

    virtual ~Crypto() = default;

    // AES-256-GCM under a 32-byte key with a fresh random nonce and no additional data; the sealed form is
    // nonce (12) ‖ ciphertext (as long as the plaintext) ‖ tag (16). Nothing when the key has another length or
    // the cipher fails.
    virtual std::optional<QByteArray> seal(const QByteArray& key, const QByteArray& plaintext) = 0;
    // The plaintext of a sealed form; nothing when it is shorter than 28 bytes, was sealed under another key or
    // was changed.
    virtual std::optional<QByteArray> open(const QByteArray& key, const QByteArray& sealed) = 0;
    // The 32-byte SHA-256 digest.
    virtual QByteArray sha256(const QByteArray& bytes) = 0;
    // `count` bytes from the system's secure random source; nothing when it fails.
    virtual std::optional<QByteArray> randomBytes(int count) = 0;
};

} // namespace zv
