// The program under what the desktop can do to it: a history index that is a FIFO, a keyring that never answers,
// kills in the middle of its writes, and a shared folder that delivers an older copy of the library from another
// computer. Through all of it the program keeps expanding what xdotool types into mousepad (read back over AT-SPI).
//
//   e2e_reliability PATH-TO-lumeno-zivadari
#include "HistoryProgram.h"
#include "core/QtScheduler.h"
#include "core/Text.h"
#include "library/SnippetStore.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

// libatspi last: it brings Xlib's macros, which break Qt headers.
#include "EditorView.h"

using namespace zv;
using namespace zv::e2e;

namespace {

// The program with the history on, killed the hard way.
class Program : public HistoryProgram
{
public:
    using HistoryProgram::HistoryProgram;

    QString libraryFolder() const { return QFileInfo(libraryPath()).absolutePath(); }
    void kill() const { ::kill(pid_t(pid()), SIGKILL); }
};

// A copy made by another application (this one), as fast as a user's Ctrl+C.
void copy(const QString& text)
{
    QApplication::clipboard()->setText(text);
    QCoreApplication::processEvents();
}

// The file names in `folder` that writeAtomically's temporaries have: "." + target + "." + six characters. With
// `before`, only those last written before it: a running program's own write in progress is no leftover.
QStringList temporaries(const QString& folder, const QDateTime& before = {})
{
    QStringList found;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.startsWith(QLatin1Char('.')) || name.size() <= 8 || name.at(name.size() - 7) != QLatin1Char('.'))
            continue;
        if (before.isValid() && QFileInfo(dir.filePath(name)).lastModified() >= before)
            continue;
        found.append(name);
    }
    return found;
}

// Sets every file in `folder` `seconds` into the past: the time a user leaves between a crash and the next start.
void age(const QString& folder, int seconds)
{
    const QDateTime then = QDateTime::currentDateTime().addSecs(-seconds);
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(then, QFileDevice::FileModificationTime);
    }
}

// The keyring daemon stopped for the scope: it owns its name on the bus and never answers, as a hung one does.
class MuteKeyring
{
public:
    MuteKeyring()
        : m_pid(pid_t(keyringDaemonPid()))
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGSTOP);
    }
    ~MuteKeyring()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGCONT);
    }
    MuteKeyring(const MuteKeyring&) = delete;
    MuteKeyring& operator=(const MuteKeyring&) = delete;
    bool stopped() const { return m_pid > 0; }

private:
    pid_t m_pid;
};

QJsonObject snippetJson(const QString& id, const QString& abbreviation, const QString& text, const QDateTime& modified)
{
    const QString date = modified.toUTC().toString(Qt::ISODate);
    return {{"id", id},        {"name", abbreviation},      {"abbreviation", abbreviation},
            {"text", text},    {"group", QJsonValue::Null}, {"created", date},
            {"modified", date}};
}

class ReliabilityE2E : public EditorTest
{
protected:
    // Types `abbreviation` and waits for `expansion`; the milliseconds from the last key to the text, or nothing.
    static std::optional<qint64> expansionTime(const QString& abbreviation, const QString& expansion, int ms = 5000)
    {
        editor->clear();
        xdotool({"type", "--delay", "30", abbreviation});
        QElapsedTimer typed;
        typed.start();
        if (!editor->becomes(expansion, ms))
            return std::nullopt;
        return typed.elapsed();
    }

    // As expansionTime, typed again until the program has read a library that was just changed from outside.
    static bool expandsOnceRead(const QString& abbreviation, const QString& expansion)
    {
        QDeadlineTimer poll(int(SnippetStore::pollInterval * 1000) + 3000);
        while (!poll.hasExpired()) {
            if (expansionTime(abbreviation, expansion, 1000))
                return true;
        }
        return false;
    }

    QtScheduler scheduler;
    DesktopPlatform platform {scheduler};
};

// Opening a FIFO for reading waits for a writer that never comes: the whole program would stop.
TEST_F(ReliabilityE2E, AHistoryIndexThatIsAFifoStopsNothing)
{
    Program program(platform);
    ASSERT_TRUE(QDir().mkpath(program.historyFolder()));
    ASSERT_EQ(::chmod(QFile::encodeName(program.historyFolder()).constData(), 0700), 0);
    const QByteArray index = QFile::encodeName(program.historyFolder() + "/index");
    ASSERT_EQ(::mkfifo(index.constData(), 0600), 0);
    program.start();

    for (int i = 0; i < 3; ++i) {
        copy(QStringLiteral("copied beside a FIFO %1").arg(i));
        settle(700); // more than one poll of the clipboard
    }
    EXPECT_TRUE(expansionTime(";thx", thanks)) << editor->text().toStdString();
    EXPECT_TRUE(program.running());
    EXPECT_TRUE(waitUntil([&] { return program.recorded().value_or(std::vector<ClipboardItem> {}).size() > 0; }))
        << "copies are recorded in a new index";
}

// A keyring that never answers holds each call for the keychain's time-out (3 s). Copies come in a burst while
// the user types: each expansion comes as fast as without the keyring.
TEST_F(ReliabilityE2E, AKeyringThatNeverAnswersHoldsUpNoExpansion)
{
    Program program(platform);
    const MuteKeyring mute;
    ASSERT_TRUE(mute.stopped()) << "no keyring daemon on the session bus";
    program.start();

    qint64 slowest = 0;
    for (int i = 0; i < 6; ++i) {
        copy(QStringLiteral("copy %1 while the keyring is mute").arg(i));
        settle(600); // the program's poll sees the copy and asks for the key
        const std::optional<qint64> took = expansionTime(";thx", thanks);
        ASSERT_TRUE(took) << "copy " << i << ": " << editor->text().toStdString();
        slowest = std::max(slowest, *took);
    }
    std::printf("slowest expansion during a burst of copies with a mute keyring: %lld ms\n", slowest);
    EXPECT_LT(slowest, 1500) << "a wait for the keyring on the main thread holds an expansion up by seconds";
    EXPECT_TRUE(program.running());
}

// 25 kills in the middle of recording copies. Once a minute has passed, the next start leaves no temporary file in
// the history's or the library's folder and no payload that the index does not list; the program expands as ever.
TEST_F(ReliabilityE2E, WhatKillsLeftBehindIsGoneAfterTheNextStart)
{
    Program program(platform);
    program.start();
    for (int run = 0; run < 25; ++run) {
        if (run > 0)
            program.start();
        for (int i = 0; i < 4; ++i) {
            copy(QStringLiteral("run %1 copy %2 ").arg(run).arg(i) +
                 QString(QRandomGenerator::global()->bounded(5000), u'x'));
            settle(150 + int(QRandomGenerator::global()->bounded(400)));
        }
        program.kill();
        ASSERT_TRUE(program.waitForExit(5000)) << "run " << run;
    }
    // A killed write of the library as it is left (the program writes it too rarely to be caught at it), and a
    // payload whose index write was cut off.
    ASSERT_TRUE(writeFile(program.libraryFolder() + "/.zivadari.json.Kq7Zx2", "{\"zivadari\": [cut off"));
    ASSERT_TRUE(writeFile(program.historyFolder() + "/" + text::newUuid(), "sealed bytes of a lost copy"));
    std::printf("left by the kills: %lld temporaries in the history, %lld in the library folder\n",
                qint64(temporaries(program.historyFolder()).size()),
                qint64(temporaries(program.libraryFolder()).size()));
    age(program.historyFolder(), 120);
    age(program.libraryFolder(), 120);

    // The starters are in the library already: the start does not wait for them, so the first keys may come
    // before the program listens. What the kills left is two minutes old; the new start's own writes (the index
    // of the copy below, written while the folder is read) come after this moment.
    const QDateTime restarted = QDateTime::currentDateTime().addSecs(-1);
    program.start();
    EXPECT_TRUE(expandsOnceRead(";thx", thanks)) << editor->text().toStdString();
    copy(QStringLiteral("after the kills"));
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto items = program.recorded();
            return items && !items->empty() && items->front().text == "after the kills";
        },
        10000));
    // A write in progress that replaces a file swaps the old one into its temporary name before it unlinks it, so
    // for that moment the temporary carries the old file's time: only a temporary that stays is a leftover.
    for (const QString& folder : {program.historyFolder(), program.libraryFolder()}) {
        waitUntil([&] { return temporaries(folder, restarted).isEmpty(); }, 3000);
        EXPECT_EQ(temporaries(folder, restarted), QStringList {}) << folder.toStdString();
    }
    QStringList listed;
    for (const ClipboardItem& item : program.recorded().value_or(std::vector<ClipboardItem> {}))
        listed.append(item.id.toUpper());
    QStringList payloads;
    for (const QString& name : QDir(program.historyFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name != QLatin1String("index"))
            payloads.append(name.toUpper());
    }
    listed.sort();
    payloads.sort();
    EXPECT_EQ(payloads, listed) << "every payload is listed in the index";
}

// Computer A edits X; B, not yet synced, adds Y and writes its whole library with the old X; the shared folder
// delivers B's file to A. A keeps its edit and takes Y in, in memory and in the file.
TEST_F(ReliabilityE2E, AnOlderCopyFromAnotherComputerLosesNoEdit)
{
    Program program(platform);
    program.start();
    const QJsonObject started = program.library();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString x = text::newUuid();
    auto libraryWith = [&](const QJsonArray& added) {
        QJsonObject root = started;
        QJsonArray snippets = root.value("zivadari").toArray();
        for (const QJsonValue& s : added)
            snippets.append(s);
        root.insert("zivadari", snippets);
        return QJsonDocument(root).toJson();
    };
    const QJsonObject before = snippetJson(x, ";xq", "before", now.addSecs(-3600));
    ASSERT_TRUE(writeFile(program.libraryPath(), libraryWith({before})));
    ASSERT_TRUE(expandsOnceRead(";xq", "before")) << editor->text().toStdString();

    ASSERT_TRUE(writeFile(program.libraryPath(), libraryWith({snippetJson(x, ";xq", "A's edit", now.addSecs(-60))})));
    ASSERT_TRUE(expandsOnceRead(";xq", "A's edit")) << editor->text().toStdString();

    ASSERT_TRUE(
        writeFile(program.libraryPath(),
                  libraryWith({before, snippetJson(text::newUuid(), ";yq", "B's new one", now.addSecs(-1800))})));
    ASSERT_TRUE(expandsOnceRead(";yq", "B's new one")) << editor->text().toStdString();
    EXPECT_TRUE(expansionTime(";xq", "A's edit")) << editor->text().toStdString();
    EXPECT_TRUE(waitUntil([&] {
        QStringList texts;
        for (const QJsonValue& s : program.library().value("zivadari").toArray())
            texts.append(s.toObject().value("text").toString());
        return texts.contains("A's edit") && texts.contains("B's new one") && !texts.contains("before");
    })) << "the file has A's edit and Y";
}

} // namespace

int main(int argc, char** argv)
{
    return zv::e2e::programTestMain(argc, argv);
}
