#pragma once

// The real program with the clipboard history on, and its history read back from the files with the keyring and
// cipher the program itself uses.

#include "ProgramRun.h"
#include "clipboard/ClipboardHistoryStore.h"
#include "platform/desktop/DesktopPlatform.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QMap>

#include <optional>
#include <vector>

namespace zv::e2e {

// The process that owns the Secret Service name on the session bus: the keyring daemon.
inline qint64 keyringDaemonPid()
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    const QDBusReply<uint> pid = bus->servicePid(QStringLiteral("org.freedesktop.secrets"));
    return pid.isValid() ? qint64(pid.value()) : 0;
}

// The program with the history switched on, read back with the keyring and cipher the program itself uses.
class HistoryProgram : public ProgramRun
{
public:
    explicit HistoryProgram(DesktopPlatform& platform)
        : m_platform(platform)
    {
        writeSettings(QJsonObject {{"clipboardHistoryEnabled", true}, {"hasSeenWelcome", true}});
    }

    QString historyFolder() const { return home() + "/.local/state/Lumeno Zivadari/Clipboard History"; }

    // The history's items as its files hold them, opened with the key from the keyring; nothing without a key.
    std::optional<std::vector<ClipboardItem>> recorded() const
    {
        const Keychain::Reading key =
            m_platform.keychain().read(AESClipboardCipher::defaultService, AESClipboardCipher::account);
        if (key.status != Keychain::Status::Found)
            return std::nullopt;
        ClipboardHistoryStore store(historyFolder(),
                                    std::make_unique<AESClipboardCipher>(m_platform.crypto(), key.value));
        store.load();
        return store.items();
    }

    // Pins or unpins an item as the panel's Pin does, while the program is stopped.
    bool setPinned(const QString& id, bool pinned) const
    {
        const Keychain::Reading key =
            m_platform.keychain().read(AESClipboardCipher::defaultService, AESClipboardCipher::account);
        if (key.status != Keychain::Status::Found)
            return false;
        ClipboardHistoryStore store(historyFolder(),
                                    std::make_unique<AESClipboardCipher>(m_platform.crypto(), key.value));
        store.load();
        store.setPinned(id, pinned);
        return true;
    }

    // The content of an item, read with the program's key.
    std::optional<ClipboardPayload> payload(const QString& id) const
    {
        const Keychain::Reading key =
            m_platform.keychain().read(AESClipboardCipher::defaultService, AESClipboardCipher::account);
        if (key.status != Keychain::Status::Found)
            return std::nullopt;
        ClipboardHistoryStore store(historyFolder(),
                                    std::make_unique<AESClipboardCipher>(m_platform.crypto(), key.value));
        store.load();
        return store.payload(id);
    }

    QStringList recordedTexts() const
    {
        const std::optional<std::vector<ClipboardItem>> items = recorded();
        if (!items)
            return {QStringLiteral("<no key in the keyring>")};
        QStringList texts;
        for (const ClipboardItem& item : *items)
            texts.append(item.text);
        return texts;
    }

    // Every file of the history folder with its bytes.
    QMap<QString, QByteArray> files() const
    {
        QMap<QString, QByteArray> out;
        QDirIterator it(historyFolder(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                out.insert(file.fileName(), file.readAll());
        }
        return out;
    }

private:
    DesktopPlatform& m_platform;
};

} // namespace zv::e2e
