#pragma once

#include "platform/Crypto.h"
#include "platform/Keychain.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace zv {

// Reads (or makes) the clipboard history's key on a thread of its own. A keychain that does not answer holds a
// call until its timeout; on the main thread that stopped expansion in every application at each copy. The
// caller waits only briefly for the answer, and no second read starts while one is under way.
class ClipboardKeyReader
{
public:
    // Long enough for a keyring that answers; short enough that nobody notices a keyring that does not.
    static constexpr std::chrono::milliseconds defaultAnswerWait {40};

    ClipboardKeyReader(Keychain& keychain, Crypto& crypto, QString service,
                       std::chrono::milliseconds answerWait = defaultAnswerWait);
    // Waits for a read under way, which the keychain ends at its timeout: it uses the keychain.
    ~ClipboardKeyReader();
    ClipboardKeyReader(const ClipboardKeyReader&) = delete;
    ClipboardKeyReader& operator=(const ClipboardKeyReader&) = delete;

    // The key once read. Otherwise starts a read unless one is under way, and waits at most the answer wait for
    // it: nothing when it has not answered by then or gave no key (the next call reads again).
    std::optional<QByteArray> key();
    // Starts the read without waiting for it, so that the key is there by the first copy.
    void startReading();
    // Whether a read is under way (or has answered and is not taken in yet): asking again soon may give the key.
    bool isReading() const { return m_reading != nullptr; }
    // Why the last read that answered gave no key; None once a key came, and before any read answered. A read
    // under way leaves it as it was, so that what the user is told does not flicker at each retry.
    Keychain::Problem problem() const { return m_problem; }

private:
    struct Reading;

    Keychain& m_keychain;
    Crypto& m_crypto;
    QString m_service;
    std::chrono::milliseconds m_answerWait;
    std::optional<QByteArray> m_key;
    Keychain::Problem m_problem = Keychain::Problem::None;
    std::shared_ptr<Reading> m_reading;
    std::thread m_thread;
};

} // namespace zv
