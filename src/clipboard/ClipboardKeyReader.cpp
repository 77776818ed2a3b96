#include "ClipboardKeyReader.h"

#include "ClipboardCipher.h"

#include <condition_variable>
#include <mutex>

namespace zv {

struct ClipboardKeyReader::Reading
{
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    std::optional<QByteArray> key;
    Keychain::Problem problem = Keychain::Problem::None;
};

ClipboardKeyReader::ClipboardKeyReader(Keychain& keychain, Crypto& crypto, QString service,
                                       std::chrono::milliseconds answerWait)
    : m_keychain(keychain)
    , m_crypto(crypto)
    , m_service(std::move(service))
    , m_answerWait(answerWait)
{ }

ClipboardKeyReader::~ClipboardKeyReader()
{
    if (m_thread.joinable())
        m_thread.join();
}

std::optional<QByteArray> ClipboardKeyReader::key()
{
    if (m_key)
        return m_key;
    startReading();
    {
        std::unique_lock lock(m_reading->mutex);
        if (!m_reading->answered.wait_for(lock, m_answerWait, [this] { return m_reading->done; }))
            return std::nullopt;
        m_key = std::move(m_reading->key);
        m_problem = m_key ? Keychain::Problem::None : m_reading->problem;
    }
    m_thread.join();
    m_reading.reset();
    return m_key;
}

void ClipboardKeyReader::startReading()
{
    if (m_key || m_reading)
        return;
    m_reading = std::make_shared<Reading>();
    m_thread = std::thread([reading = m_reading, &keychain = m_keychain, &crypto = m_crypto, service = m_service] {
        Keychain::Problem problem = Keychain::Problem::Failed;
        std::optional<QByteArray> key = AESClipboardCipher::loadOrCreateKey(keychain, crypto, service, &problem);
        const std::lock_guard lock(reading->mutex);
        reading->key = std::move(key);
        reading->problem = problem;
        reading->done = true;
        reading->answered.notify_all();
    });
}

} // namespace zv
