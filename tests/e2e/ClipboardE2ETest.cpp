// The clipboard history of the real program against the real desktop: mousepad as the application the user
// copies in (Ctrl+C through xdotool), the keyring daemon of the session bus holding the history's key, and the
// history read back from its files with that key, as the program itself reads them.
#include "HistoryProgram.h"
#include "core/QtScheduler.h"
#include "platform/desktop/DesktopPlatform.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QMimeData>

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <set>

using namespace zv;
using namespace zv::e2e;

namespace {

// Types `text` into mousepad, selects it and copies it with Ctrl+C, the user's way.
void copyInEditor(const QString& text)
{
    focusEditor();
    xdotool({"key", "--clearmodifiers", "ctrl+a", "BackSpace"});
    xdotool({"type", "--delay", "20", text});
    xdotool({"key", "--clearmodifiers", "ctrl+a"});
    xdotool({"key", "--clearmodifiers", "ctrl+c"});
}

using Program = HistoryProgram;

// Copies `text` until the program has recorded it: after a restart the program takes a moment before it
// watches the clipboard, and what is on the clipboard when it starts is never recorded.
bool copyUntilRecorded(const Program& program, const QString& text, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        copyInEditor(text);
        if (waitUntil([&] { return program.recordedTexts().value(0) == text; }, 3000))
            return true;
    }
    return false;
}

bool hasInClear(const QMap<QString, QByteArray>& files, const QString& text)
{
    for (const QByteArray& bytes : files) {
        if (bytes.contains(text.toUtf8()) ||
            bytes.contains(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)))
            return true;
    }
    return false;
}

TEST(ClipboardE2E, RecordsCopiesKeepsSecretsAndOwnPastesOutAndSurvivesTheKeyringGoing)
{
    QtScheduler scheduler;
    DesktopPlatform platform(scheduler);
    Program program(platform);
    program.start();

    // A copy in another application, recorded from the change of the clipboard's owner.
    QElapsedTimer copyTimer;
    copyTimer.start();
    copyInEditor(QStringLiteral("first copied words"));
    ASSERT_TRUE(waitUntil([&] { return program.recordedTexts().value(0) == "first copied words"; }, 10000))
        << program.recordedTexts().join(" | ").toStdString();
    std::printf("copy recorded within %lld ms of the Ctrl+C (including xdotool's keys)\n", qint64(copyTimer.elapsed()));

    // Content a password manager marks as secret is never recorded.
    auto* secret = new QMimeData;
    secret->setText(QStringLiteral("hunter2 secret"));
    secret->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    QApplication::clipboard()->setMimeData(secret);
    settle(1500);
    copyInEditor(QStringLiteral("second copied words"));
    ASSERT_TRUE(waitUntil([&] { return program.recordedTexts().value(0) == "second copied words"; }, 10000));
    EXPECT_FALSE(program.recordedTexts().contains("hunter2 secret"));

    // The program's own expansion pastes the snippet and then puts the copied words back: neither is a copy.
    const QStringList beforeExpansion = program.recordedTexts();
    const QMap<QString, QByteArray> filesBeforeExpansion = program.files();
    focusEditor();
    xdotool({"key", "--clearmodifiers", "ctrl+a", "BackSpace"});
    xdotool({"type", "--delay", "30", ";thx"});
    ASSERT_TRUE(waitUntil([] { return QApplication::clipboard()->text() == "second copied words"; }, 5000))
        << "the expansion gave the clipboard back";
    settle(1500);
    EXPECT_EQ(program.recordedTexts(), beforeExpansion);
    EXPECT_EQ(program.files(), filesBeforeExpansion) << "nothing was written";

    // Nothing copied lies on disk in the clear.
    const QMap<QString, QByteArray> files = program.files();
    EXPECT_GE(files.size(), 3);
    for (const char* text : {"first copied words", "second copied words", "hunter2 secret"})
        EXPECT_FALSE(hasInClear(files, QString::fromUtf8(text))) << text;

    // A restart finds the history and adds to it.
    program.stop();
    program.start();
    ASSERT_TRUE(copyUntilRecorded(program, QStringLiteral("after the restart")));
    EXPECT_EQ(program.recordedTexts(),
              (QStringList {"after the restart", "second copied words", "first copied words"}));

    // The keyring daemon stops: a new run keeps running, records nothing and deletes nothing.
    program.stop();
    const qint64 keyring = keyringDaemonPid();
    ASSERT_GT(keyring, 0) << "no keyring daemon on the session bus";
    ASSERT_EQ(::kill(pid_t(keyring), SIGTERM), 0);
    ASSERT_TRUE(waitUntil([&] { return ::kill(pid_t(keyring), 0) != 0; }, 5000));
    const QMap<QString, QByteArray> filesWithoutKeyring = program.files();
    program.start();
    settle(3000);
    copyInEditor(QStringLiteral("while the keyring is gone"));
    settle(8000); // longer than the keychain's time-out
    EXPECT_TRUE(program.running());
    EXPECT_EQ(program.files(), filesWithoutKeyring);

    // The keyring comes back (unlocked, as at login): copies are recorded beside the old history again.
    QProcess daemon;
    daemon.start("gnome-keyring-daemon", {"--replace", "--foreground", "--unlock", "--components=secrets"});
    ASSERT_TRUE(daemon.waitForStarted(5000));
    daemon.write("\n");
    daemon.closeWriteChannel();
    ASSERT_TRUE(waitUntil([] { return keyringDaemonPid() != 0; }, 10000));
    // A new run: the running one may still wait on a call into the daemon the bus started in between.
    program.stop();
    program.start();
    EXPECT_TRUE(copyUntilRecorded(program, QStringLiteral("the keyring is back")))
        << program.recordedTexts().join(" | ").toStdString();
    EXPECT_EQ(program.recordedTexts(),
              (QStringList {"the keyring is back", "after the restart", "second copied words", "first copied words"}));
    program.stop();
    daemon.terminate();
    if (!daemon.waitForFinished(5000))
        daemon.kill();
    daemon.waitForFinished(5000);
}

// Another X client that takes the clipboard, as xclip does for a user's script: it serves the content until the
// next one takes the clipboard. Run in the foreground, so that each one is ended here by its process.
class XclipCopies
{
public:
    ~XclipCopies()
    {
        for (const auto& process : m_processes) {
            process->terminate();
            if (!process->waitForFinished(3000)) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
    }

    bool copy(const QByteArray& bytes)
    {
        // The one that lost the clipboard has ended by itself.
        std::erase_if(m_processes, [](const auto& process) { return process->state() == QProcess::NotRunning; });
        auto process = std::make_unique<QProcess>();
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(QStringLiteral("xclip"), {"-selection", "clipboard", "-quiet", "-i"});
        if (!process->waitForStarted(5000))
            return false;
        process->write(bytes);
        process->closeWriteChannel();
        while (process->bytesToWrite() > 0) {
            if (!process->waitForBytesWritten(10000))
                return false;
        }
        m_processes.push_back(std::move(process));
        return true;
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// Fifty copies of 19 MB each, made by another X client: within the default "last 50 items", and far beyond what an
// index holding whole texts could keep. After a restart the history still lists every one, the pinned ones pinned,
// and a pinned one gives back all of its 19 MB.
TEST(ClipboardE2E, FiftyCopiesOf19MegabytesSurviveARestart)
{
    QtScheduler scheduler;
    DesktopPlatform platform(scheduler);
    Program program(platform);
    program.start();
    XclipCopies xclip;
    QByteArray filler;
    const QByteArray words = "nineteen megabytes of copied words, ";
    filler.reserve(19'000'000 + words.size());
    while (filler.size() < 19'000'000)
        filler += words;
    const auto contentOf = [&](int n) { return QByteArray("copy ") + QByteArray::number(n) + ' ' + filler; };
    const auto recordedFirst = [&](int n) {
        const std::optional<std::vector<ClipboardItem>> items = program.recorded();
        return items && !items->empty() && items->front().text.startsWith(QStringLiteral("copy %1 ").arg(n));
    };

    constexpr int copies = 50;
    const std::set<int> pinned {1, 3};
    QElapsedTimer all;
    all.start();
    for (int n = 0; n < copies; ++n) {
        // Right after a restart the program may not watch the clipboard yet: the copy is made again.
        bool recorded = false;
        for (int attempt = 0; attempt < 3 && !recorded; ++attempt) {
            ASSERT_TRUE(xclip.copy(contentOf(n))) << "copy " << n;
            recorded = waitUntil([&] { return recordedFirst(n); }, 20000);
        }
        ASSERT_TRUE(recorded) << "copy " << n
                              << " was not recorded: " << program.recordedTexts().value(0).left(20).toStdString();
        if (n == *pinned.rbegin()) {
            program.stop();
            for (const ClipboardItem& item : program.recorded().value_or(std::vector<ClipboardItem> {})) {
                const int number = item.text.section(QLatin1Char(' '), 1, 1).toInt();
                if (pinned.contains(number)) {
                    ASSERT_TRUE(program.setPinned(item.id, true));
                }
            }
            program.start();
        }
    }
    std::printf("%d copies of %lld bytes recorded in %lld ms\n", copies, qint64(contentOf(0).size()),
                qint64(all.elapsed()));

    // The restarted program reads its index and writes it again with the next copy: what it writes is what it
    // found.
    program.stop();
    program.start();
    ASSERT_TRUE(copyUntilRecorded(program, QStringLiteral("after the restart")));
    std::optional<std::vector<ClipboardItem>> items = program.recorded();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), size_t(copies) + 1);
    items->erase(items->begin());
    for (int i = 0; i < copies; ++i) {
        const ClipboardItem& item = (*items)[size_t(i)];
        const int n = copies - 1 - i;
        EXPECT_TRUE(item.text.startsWith(QStringLiteral("copy %1 ").arg(n))) << i;
        EXPECT_EQ(item.pinned, pinned.contains(n)) << n;
        EXPECT_EQ(item.byteSize, contentOf(n).size()) << n;
    }
    const QFileInfo index(program.historyFolder() + QStringLiteral("/index"));
    std::printf("index of %d copies: %lld bytes\n", copies, qint64(index.size()));
    const ClipboardItem& firstPinned = (*items)[size_t(copies - 1 - *pinned.begin())];
    const std::optional<ClipboardPayload> content = program.payload(firstPinned.id);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->value(0).value(pasteboard_type::PlainText), contentOf(*pinned.begin()));
    program.stop();
}

} // namespace

int main(int argc, char** argv)
{
    return zv::e2e::programTestMain(argc, argv);
}
