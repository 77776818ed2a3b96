#pragma once

#include "platform/Crypto.h"
#include "platform/Keychain.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zv {

// Seals and opens every file of the clipboard history.
class ClipboardCipher
{
public:
    virtual ~ClipboardCipher() = default;
    virtual std::optional<QByteArray> seal(const QByteArray& plaintext) = 0;
    virtual std::optional<QByteArray> open(const QByteArray& sealed) = 0;
};

// AES-256-GCM under the history's key (nonce 12 ‖ ciphertext ‖ tag 16, no additional data).
class AESClipboardCipher final : public ClipboardCipher
{
public:
    static inline const QString account = QStringLiteral("clipboard-history");
    static inline const QString label = QStringLiteral("Lumeno Zivadari clipboard history");
    static inline const QString defaultService = QStringLiteral("com.vexo.LumenoZivadari.clipboard-history");

    AESClipboardCipher(Crypto& crypto, QByteArray key)
        : m_crypto(crypto)
        , m_key(std::move(key))
    { }

    std::optional<QByteArray> seal(const QByteArray& plaintext) override { return m_crypto.seal(m_key, plaintext); }
    std::optional<QByteArray> open(const QByteArray& sealed) override { return m_crypto.open(m_key, sealed); }

    // The key kept in the keychain under `service` and `account`. A new random key replaces the item only when
    // there is no item or it holds data of another length; when the keychain answers with an error (locked, not
    // running, too slow) there is no key for now and nothing is written or deleted, so that a passing keychain
    // problem can never replace the key of an existing history. Without a key, `problem` (when given) says why.
    static std::optional<QByteArray> loadOrCreateKey(Keychain& keychain, Crypto& crypto, const QString& service,
                                                     Keychain::Problem* problem = nullptr);

private:
    Crypto& m_crypto;
    QByteArray m_key;
};

} // namespace zv
