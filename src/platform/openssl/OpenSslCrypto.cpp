#include "platform/openssl/OpenSslCrypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace zv {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

unsigned char* bytes(QByteArray& array)
{
    return reinterpret_cast<unsigned char*>(array.data());
}

const unsigned char* bytes(const QByteArray& array)
{
    return reinterpret_cast<const unsigned char*>(array.constData());
}

} // namespace

std::optional<QByteArray> OpenSslCrypto::seal(const QByteArray& key, const QByteArray& plaintext)
{
    if (key.size() != keySize)
        return std::nullopt;
    const std::optional<QByteArray> nonce = randomBytes(nonceSize);
    CipherContext context = newContext();
    if (!nonce || !context)
        return std::nullopt;
    QByteArray sealed(nonceSize + plaintext.size() + tagSize, Qt::Uninitialized);
    std::copy(nonce->cbegin(), nonce->cend(), sealed.begin());
    unsigned char* out = bytes(sealed) + nonceSize;
    int written = 0;
    int finalWritten = 0;
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytes(key), bytes(*nonce)) != 1 ||
        EVP_EncryptUpdate(context.get(), out, &written, bytes(plaintext), int(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), out + written, &finalWritten) != 1 ||
        written + finalWritten != plaintext.size() ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagSize, out + plaintext.size()) != 1)
        return std::nullopt;
    return sealed;
}

std::optional<QByteArray> OpenSslCrypto::open(const QByteArray& key, const QByteArray& sealed)
{
    if (key.size() != keySize || sealed.size() < nonceSize + tagSize)
        return std::nullopt;
    CipherContext context = newContext();
    if (!context)
        return std::nullopt;
    const qsizetype length = sealed.size() - nonceSize - tagSize;
    const unsigned char* nonce = bytes(sealed);
    const unsigned char* ciphertext = nonce + nonceSize;
    QByteArray tag = sealed.right(tagSize);
    QByteArray plaintext(length, Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes(key), nonce) != 1 ||
        EVP_DecryptUpdate(context.get(), bytes(plaintext), &written, ciphertext, int(length)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagSize, bytes(tag)) != 1 ||
        EVP_DecryptFinal_ex(context.get(), bytes(plaintext) + written, &finalWritten) != 1)
        return std::nullopt;
    plaintext.truncate(written + finalWritten);
    return plaintext;
}

QByteArray OpenSslCrypto::sha256(const QByteArray& input)
{
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_Digest(input.constData(), size_t(input.size()), bytes(digest), &length, EVP_sha256(), nullptr) != 1)
        return {};
    return digest;
}

std::optional<QByteArray> OpenSslCrypto::randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(bytes(out), count) != 1)
        return std::nullopt;
    return out;
}

} // namespace zv
