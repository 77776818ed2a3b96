#pragma once

#include "platform/Crypto.h"

#include <QCryptographicHash>

namespace zv::test {

// Stand-in for the real cipher with the same sealed layout (nonce 12 ‖ ciphertext ‖ tag 16): a key-dependent
// keystream and a hash tag, so a wrong key or a changed byte fails to open. Not secure; nonces and "random" bytes
// are a counter, so runs are repeatable. Each step can be made to fail.
class FakeCrypto final : public Crypto
{
public:
    std::optional<QByteArray> seal(const QByteArray& key, const QByteArray& plaintext) override
    {
        if (failSeal || key.size() != keySize)
            return std::nullopt;
        const QByteArray nonce = counterBytes(nonceSize);
        const QByteArray ciphertext = applyStream(key, nonce, plaintext);
        return nonce + ciphertext + tag(key, nonce, ciphertext);
    }
    std::optional<QByteArray> open(const QByteArray& key, const QByteArray& sealed) override
    {
        if (key.size() != keySize || sealed.size() < nonceSize + tagSize)
            return std::nullopt;
        const QByteArray nonce = sealed.left(nonceSize);
        const QByteArray ciphertext = sealed.mid(nonceSize, sealed.size() - nonceSize - tagSize);
        if (tag(key, nonce, ciphertext) != sealed.right(tagSize))
            return std::nullopt;
        return applyStream(key, nonce, ciphertext);
    }
    QByteArray sha256(const QByteArray& bytes) override
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    }
    std::optional<QByteArray> randomBytes(int count) override
    {
        if (failRandom)
            return std::nullopt;
        return counterBytes(count);
    }

    bool failSeal = false;
    bool failRandom = false;

private:
    QByteArray counterBytes(int count)
    {
        QByteArray out(count, '\0');
        const quint64 n = ++m_counter;
        for (int i = 0; i < count && i < 8; ++i)
            out[i] = char((n >> (8 * i)) & 0xFF);
        return out;
    }
    static QByteArray applyStream(const QByteArray& key, const QByteArray& nonce, const QByteArray& data)
    {
        QByteArray out = data;
        QByteArray block;
        for (qsizetype i = 0; i < out.size(); ++i) {
            if (i % 32 == 0)
                block = QCryptographicHash::hash(key + nonce + QByteArray::number(i / 32), QCryptographicHash::Sha256);
            out[i] = char(out[i] ^ block[i % 32]);
        }
        return out;
    }
    static QByteArray tag(const QByteArray& key, const QByteArray& nonce, const QByteArray& ciphertext)
    {
        return QCryptographicHash::hash("tag" + key + nonce + ciphertext, QCryptographicHash::Sha256).left(tagSize);
    }

    quint64 m_counter = 0;
};

} // namespace zv::test
