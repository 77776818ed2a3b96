#include "preferences/SettingsSync.h"
#include "preferences/SettingsSyncFile.h"
#include "preferences/SyncedSettings.h"

#include "core/Defaults.h"
#include "core/Files.h"
#include "support/ManualScheduler.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace zv;
using Status = SettingsSync::Status;
using Choice = SettingsSync::ExistingSettingsChoice;
using test::waitUntil;

namespace {

// One computer: its own user defaults and engine over a shared scheduler or one of its own.
struct Computer
{
    explicit Computer(test::ManualScheduler& s)
        : scheduler(s)
        , sync(s, s)
    { }
    Computer(test::ManualScheduler& s, const Clock& clock)
        : scheduler(s)
        , sync(s, clock)
    { }

    void start()
    {
        sync.start(SettingsSync::applicationId, QStringLiteral("Lumeno Zivadari"),
                   makeSyncedSettings(defaults, nullptr), defaults, [this] { ++applied; });
    }
    // As after a previous run in which sync was turned on with this folder.
    void startSyncing(const QString& folder)
    {
        defaults.set(SettingsSync::enabledKey, true);
        defaults.set(SettingsSync::folderPathKey, folder);
        start();
    }
    QString text(const char* key) const { return defaults.textValue(QString::fromLatin1(key)).value_or(QString()); }
    void setText(const char* key, const QString& value) { defaults.set(QString::fromLatin1(key), value); }

    test::ManualScheduler& scheduler;
    Defaults defaults;
    SettingsSync sync;
    int applied = 0;
};

class SettingsSyncTest : public ::testing::Test
{
protected:
    QString folder() const { return dir.path(); }
    QString filePath() const { return SettingsSyncFile::path(folder(), SettingsSync::applicationId); }

    QByteArray fileBytes() const
    {
        QFile f(filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    JsonObject fileRoot() const
    {
        const Result<JsonValue> v = JsonValue::parse(fileBytes());
        return v && v->object() ? *v->object() : JsonObject {};
    }
    JsonValue setting(const char* key) const
    {
        const JsonValue root(fileRoot());
        const JsonValue* settings = root.member(QStringLiteral("settings"));
        const JsonValue* member = settings ? settings->member(QString::fromLatin1(key)) : nullptr;
        return member ? *member : JsonValue();
    }
    std::optional<Date> fileModified() const
    {
        const auto result = SettingsSyncFile::read(fileBytes(), SettingsSync::applicationId);
        const auto* contents = std::get_if<SettingsSyncFile::Contents>(&result);
        return contents ? contents->modified : std::nullopt;
    }
    // A version of the file as another computer would write it.
    void writeFile(const QByteArray& bytes) { ASSERT_TRUE(files::writeAtomically(filePath(), bytes)); }
    void writeVersion(Date modified, const char* settingsJson)
    {
        writeFile(QByteArrayLiteral(R"({"app": "zivadari", "format": 1, "modified": ")") +
                  SettingsSyncFile::formatDate(modified).toUtf8() + QByteArrayLiteral(R"(", "settings": )") +
                  settingsJson + "}");
    }

    test::TempDir dir;
    test::ManualScheduler scheduler;
    Computer computer {scheduler};
};

} // namespace

TEST_F(SettingsSyncTest, TurningOnWithAFolderWithoutSettingsCreatesTheFile)
{
    computer.start();
    EXPECT_EQ(computer.sync.status(), Status::off());
    computer.sync.enable(folder());

    EXPECT_TRUE(computer.sync.isActive());
    EXPECT_EQ(computer.sync.status(), Status::synced(scheduler.now()));
    const JsonValue root(fileRoot());
    EXPECT_EQ(*root.member(QStringLiteral("writer"))->member(QStringLiteral("system")), JsonValue("linux"));
    EXPECT_EQ(*root.member(QStringLiteral("writer"))->member(QStringLiteral("sync_id")),
              JsonValue(computer.text("settingsSync.syncID")));
    EXPECT_EQ(*root.member(QStringLiteral("system_settings")),
              *JsonValue::parse(R"({"mac": {}, "windows": {}, "linux": {"expansion.excluded_apps": [],
            "shortcuts.search": {"key_code": 49, "modifiers": ["option"], "display": "⌥Space"},
            "shortcuts.clipboard_history": {"key_code": 49, "modifiers": ["option", "shift"], "display": "⌥⇧Space"}}})"));
    EXPECT_EQ(setting("expansion.prefix"), JsonValue(";"));
    EXPECT_EQ(computer.defaults.dateValue(SettingsSync::lastModifiedKey), fileModified());
}

TEST_F(SettingsSyncTest, OneWriteTwoSecondsAfterTheLastChange)
{
    computer.startSyncing(folder());
    computer.setText("appearance", QStringLiteral("dark"));
    scheduler.advance(1);
    computer.setText("abbreviationPrefix", QStringLiteral("!"));
    scheduler.advance(1.9);
    EXPECT_EQ(setting("appearance"), JsonValue("system")); // the first change alone wrote nothing
    scheduler.advance(0.1);
    EXPECT_EQ(setting("appearance"), JsonValue("dark"));
    EXPECT_EQ(setting("expansion.prefix"), JsonValue("!"));
}

TEST_F(SettingsSyncTest, KeysNoRowReadsWriteNothing)
{
    computer.startSyncing(folder());
    const QByteArray before = fileBytes();
    scheduler.advance(5);
    computer.setText("snippetsFolder", QStringLiteral("/elsewhere"));
    computer.defaults.set(QStringLiteral("clipboardHistoryEnabled"), true);
    EXPECT_EQ(scheduler.pendingCount(), 1); // only the re-read timer
    scheduler.advance(10);
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(SettingsSyncTest, TurningOffCancelsTheWaitingWrite)
{
    computer.startSyncing(folder());
    const QByteArray before = fileBytes();
    computer.setText("appearance", QStringLiteral("dark"));
    computer.defaults.set(SettingsSync::enabledKey, false);
    computer.sync.restart();
    scheduler.advance(3);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(computer.sync.status(), Status::off());
}

TEST_F(SettingsSyncTest, AFileItCannotUseIsNeverWrittenOver)
{
    const char* files[] = {
        "not json",
        "[1, 2]",
        R"({"app": "other", "modified": "2025-03-01T10:15:30Z"})",
        R"({"format": 2, "modified": "2025-03-01T10:15:30Z"})",
    };
    for (const char* bytes : files) {
        writeFile(bytes);
        test::ManualScheduler ownScheduler;
        Computer c(ownScheduler);
        c.startSyncing(folder());
        EXPECT_EQ(c.sync.status(), Status::unreadable()) << bytes;
        c.setText("appearance", QStringLiteral("dark"));
        ownScheduler.advance(3);
        c.sync.syncNow();
        EXPECT_EQ(fileBytes(), QByteArray(bytes));
        EXPECT_EQ(c.sync.status(), Status::unreadable()) << bytes;
        EXPECT_EQ(c.applied, 0);
    }
}

TEST_F(SettingsSyncTest, AFileThatCannotBeReadWaitsAndIsNotReplaced)
{
    ASSERT_TRUE(QDir().mkpath(filePath())); // something is there, but its bytes cannot be read
    computer.startSyncing(folder());
    EXPECT_EQ(computer.sync.status(), Status::waitingForFolder());
    computer.setText("appearance", QStringLiteral("dark"));
    scheduler.advance(2);
    EXPECT_EQ(computer.sync.status(), Status::waitingForFolder());
    EXPECT_TRUE(QFileInfo(filePath()).isDir());
}

TEST_F(SettingsSyncTest, AFileWithoutADateIsNotAppliedButReplacedByTheNextWrite)
{
    writeFile(R"({"settings": {"appearance": "dark"}, "extra": 1})");
    computer.startSyncing(folder());
    EXPECT_EQ(computer.sync.status(), Status::unreadable());
    EXPECT_EQ(computer.applied, 0);
    computer.setText("abbreviationPrefix", QStringLiteral("#"));
    scheduler.advance(2);
    EXPECT_EQ(computer.sync.status(), Status::synced(scheduler.now()));
    EXPECT_EQ(setting("expansion.prefix"), JsonValue("#"));
    EXPECT_EQ(setting("appearance"), JsonValue("system"));
    EXPECT_EQ(*JsonValue(fileRoot()).member(QStringLiteral("extra")), JsonValue(1));
}

TEST_F(SettingsSyncTest, MissingFolderAndMissingFile)
{
    computer.startSyncing(dir.file(QStringLiteral("offline")));
    EXPECT_EQ(computer.sync.status(), Status::waitingForFolder());
    computer.sync.syncNow();
    EXPECT_EQ(computer.sync.status(), Status::waitingForFolder());

    // The folder comes back without the file: the next read creates it.
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("offline"))));
    scheduler.advance(SettingsSync::rereadInterval);
    EXPECT_EQ(computer.sync.status(), Status::synced(scheduler.now()));
    EXPECT_TRUE(
        QFile::exists(SettingsSyncFile::path(dir.file(QStringLiteral("offline")), SettingsSync::applicationId)));
}

TEST_F(SettingsSyncTest, AppliesOnlyNewerVersionsAndSkipsNullOrRejectedValues)
{
    computer.startSyncing(folder());
    const Date last = *computer.defaults.dateValue(SettingsSync::lastModifiedKey);

    writeVersion(last, R"({"appearance": "dark"})");
    scheduler.advance(1);
    computer.sync.readFolder();
    EXPECT_EQ(computer.applied, 0);
    EXPECT_EQ(computer.sync.status(), Status::synced(scheduler.now()));

    writeVersion(
        last.plus(1),
        R"({"appearance": "dark", "expansion.enabled": null, "expansion.prefix": "a", "expansion.play_sound": "yes"})");
    computer.sync.readFolder();
    EXPECT_EQ(computer.applied, 1);
    EXPECT_EQ(computer.text("appearance"), QStringLiteral("dark"));
    EXPECT_FALSE(computer.defaults.contains(QStringLiteral("expansionEnabled")));
    EXPECT_FALSE(computer.defaults.contains(QStringLiteral("abbreviationPrefix")));
    EXPECT_FALSE(computer.defaults.contains(QStringLiteral("playSound")));
    EXPECT_EQ(computer.defaults.dateValue(SettingsSync::lastModifiedKey), last.plus(1));
    // What was just applied is not written back.
    scheduler.advance(5);
    EXPECT_EQ(fileModified(), last.plus(1));
}

TEST_F(SettingsSyncTest, StampsAlwaysStepPastTheVersionTheyReplace)
{
    computer.startSyncing(folder());
    const Date first = *fileModified();
    computer.sync.syncNow();
    EXPECT_EQ(fileModified(), first.plus(1)); // same second, next stamp

    // A computer whose clock runs an hour ahead wrote last.
    const Date future = scheduler.now().wholeSeconds().plus(3600);
    writeVersion(future, R"({"appearance": "light"})");
    scheduler.advance(SettingsSync::rereadInterval);
    EXPECT_EQ(computer.text("appearance"), QStringLiteral("light"));
    computer.setText("appearance", QStringLiteral("dark"));
    scheduler.advance(2);
    EXPECT_EQ(fileModified(), future.plus(1));
    EXPECT_EQ(computer.defaults.dateValue(SettingsSync::lastModifiedKey), future.plus(1));
    EXPECT_EQ(setting("appearance"), JsonValue("dark"));
}

TEST_F(SettingsSyncTest, FirstEnableWithSettingsInTheFolder)
{
    struct Case
    {
        Choice choice;
        bool enabled;
        const char* appearance; // here afterwards
        const char* inFile;
        int applied;
    };
    const Case cases[] = {
        {Choice::UseFolderSettings, true, "dark", "dark", 1},
        {Choice::UseThisComputersSettings, true, "light", "light", 0},
        {Choice::Cancel, false, "light", "dark", 0},
    };
    const Date folderVersion = scheduler.now().wholeSeconds().plus(-60);
    for (const Case& c : cases) {
        writeVersion(folderVersion, R"({"appearance": "dark"})");
        test::ManualScheduler ownScheduler;
        Computer here(ownScheduler);
        here.setText("appearance", QStringLiteral("light"));
        here.start();
        SettingsSync::ExistingSettingsQuestion asked;
        here.sync.setAskAboutExistingSettings([&](const SettingsSync::ExistingSettingsQuestion& q) {
            asked = q;
            return c.choice;
        });
        here.sync.enable(folder());

        EXPECT_EQ(asked.message, QStringLiteral("Settings for Lumeno Zivadari are already in this folder."));
        EXPECT_EQ(asked.useFolderSettings, QStringLiteral("Use Folder Settings"));
        EXPECT_EQ(here.sync.isActive(), c.enabled);
        EXPECT_EQ(here.text("appearance"), QString::fromLatin1(c.appearance));
        EXPECT_EQ(setting("appearance"), JsonValue(c.inFile));
        EXPECT_EQ(here.applied, c.applied);
        // Cancel leaves the sync as it was before the choice: off, and without a folder.
        EXPECT_EQ(here.sync.folder(), c.enabled ? std::optional<QString>(folder()) : std::nullopt);
        EXPECT_EQ(here.text("settingsSync.folderPath"), c.enabled ? folder() : QString());
        EXPECT_EQ(here.sync.status(), c.enabled ? Status::synced(ownScheduler.now()) : Status::off());
    }
}

TEST_F(SettingsSyncTest, CancellingTheQuestionKeepsARunningSyncOnItsOwnFolder)
{
    test::TempDir own;
    computer.startSyncing(own.path());
    ASSERT_TRUE(computer.sync.isActive());
    writeVersion(scheduler.now().wholeSeconds().plus(-60), R"({"appearance": "dark"})");
    computer.sync.setAskAboutExistingSettings(
        [](const SettingsSync::ExistingSettingsQuestion&) { return Choice::Cancel; });

    computer.sync.enable(folder());

    EXPECT_TRUE(computer.sync.isActive());
    EXPECT_EQ(computer.sync.folder(), own.path());
    EXPECT_EQ(computer.text("settingsSync.folderPath"), own.path());
    EXPECT_NE(computer.text("appearance"), QStringLiteral("dark"));
    // Local changes still go to the sync's own folder, not to the one turned down.
    const QByteArray turnedDown = fileBytes();
    computer.setText("appearance", QStringLiteral("light"));
    scheduler.advance(SettingsSync::writeDelay + 1);
    EXPECT_EQ(fileBytes(), turnedDown);
    QFile ownFile(SettingsSyncFile::path(own.path(), SettingsSync::applicationId));
    ASSERT_TRUE(ownFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ownFile.readAll().contains("light"));
}

TEST_F(SettingsSyncTest, TurnOffStopsTheSyncAndKeepsTheFolder)
{
    computer.startSyncing(folder());
    computer.sync.turnOff();
    EXPECT_FALSE(computer.sync.isActive());
    EXPECT_EQ(computer.defaults.boolValue(SettingsSync::enabledKey), false);
    EXPECT_EQ(computer.sync.status(), Status::off());
    EXPECT_EQ(computer.sync.folder(), folder());
}

TEST_F(SettingsSyncTest, TwoComputersEachKeepTheOthersChange)
{
    test::ManualScheduler behind(scheduler.now().plus(-3600)); // the second computer's clock is an hour behind
    Computer a(scheduler), b(behind);
    a.startSyncing(folder());
    b.startSyncing(folder());
    auto advanceBoth = [&](double seconds) {
        scheduler.advance(seconds);
        behind.advance(seconds);
    };

    a.setText("appearance", QStringLiteral("dark"));
    advanceBoth(2);
    // The second computer has not read the folder since; its own change must not undo the first one's.
    b.setText("abbreviationPrefix", QStringLiteral("!"));
    advanceBoth(2);
    EXPECT_EQ(b.text("appearance"), QStringLiteral("dark"));
    EXPECT_EQ(setting("appearance"), JsonValue("dark"));
    EXPECT_EQ(setting("expansion.prefix"), JsonValue("!"));

    advanceBoth(SettingsSync::rereadInterval);
    EXPECT_EQ(a.text("abbreviationPrefix"), QStringLiteral("!"));
    EXPECT_EQ(a.text("appearance"), QStringLiteral("dark"));
    EXPECT_EQ(b.text("appearance"), QStringLiteral("dark"));
    EXPECT_EQ(b.text("abbreviationPrefix"), QStringLiteral("!"));
}

TEST_F(SettingsSyncTest, ALocalChangeNotYetWrittenWinsForItsOwnKey)
{
    Computer a(scheduler), b(scheduler);
    a.startSyncing(folder());
    b.startSyncing(folder());

    a.setText("appearance", QStringLiteral("dark"));
    a.setText("abbreviationPrefix", QStringLiteral("#"));
    scheduler.advance(2);
    // The second computer changed the prefix after the first one's write, then reads before its own write.
    b.setText("abbreviationPrefix", QStringLiteral("!"));
    b.sync.readFolder();
    EXPECT_EQ(b.text("appearance"), QStringLiteral("dark"));
    EXPECT_EQ(b.text("abbreviationPrefix"), QStringLiteral("!"));
    scheduler.advance(2);
    EXPECT_EQ(setting("expansion.prefix"), JsonValue("!"));

    // The same when the newer version is only found by the write itself.
    a.setText("appearance", QStringLiteral("light"));
    scheduler.advance(1);
    b.setText("appearance", QStringLiteral("system"));
    b.setText("expansionAnimation", QStringLiteral("pop"));
    scheduler.advance(1);
    EXPECT_EQ(setting("appearance"), JsonValue("light"));
    scheduler.advance(1);
    EXPECT_EQ(setting("appearance"), JsonValue("system"));
    EXPECT_EQ(setting("expansion.animation"), JsonValue("pop"));
    scheduler.advance(SettingsSync::rereadInterval);
    EXPECT_EQ(a.text("appearance"), QStringLiteral("system"));
    EXPECT_EQ(a.text("expansionAnimation"), QStringLiteral("pop"));
}

namespace {

// A computer's wall clock an offset away from the shared virtual time. Armed, the next reading of it first runs
// `meanwhile`: the settings sync reads the clock between reading the file and writing its own, so another
// computer's write lands exactly in that gap.
class RacingClock final : public Clock
{
public:
    RacingClock(const Clock& base, double offset)
        : m_base(base)
        , m_offset(offset)
    { }
    Date now() const override
    {
        if (auto run = std::exchange(meanwhile, nullptr))
            run();
        return m_base.now().plus(m_offset);
    }
    mutable std::function<void()> meanwhile;

private:
    const Clock& m_base;
    double m_offset;
};

} // namespace

// Three computers an hour apart either way change one setting each at the same moment, and two of them write
// while the first is between reading the file and replacing it. No change is undone: the first write finds the
// file changed, reads it again and carries all three.
TEST_F(SettingsSyncTest, ThreeComputersWritingAtOnceWithSkewedClocksKeepEveryChange)
{
    RacingClock ahead(scheduler, 3600), same(scheduler, 0), behind(scheduler, -3600);
    Computer a(scheduler, ahead), b(scheduler, same), c(scheduler, behind);
    for (Computer* each : {&a, &b, &c})
        each->startSyncing(folder());
    scheduler.advance(SettingsSync::rereadInterval);

    a.setText("appearance", QStringLiteral("dark"));
    b.setText("abbreviationPrefix", QStringLiteral("!"));
    c.setText("expansionAnimation", QStringLiteral("pop"));
    ahead.meanwhile = [&] {
        b.sync.writeFolder();
        c.sync.writeFolder();
    };
    a.sync.writeFolder();
    EXPECT_FALSE(ahead.meanwhile) << "the write never read the clock";
    scheduler.advance(SettingsSync::writeDelay);
    scheduler.advance(SettingsSync::rereadInterval);

    EXPECT_EQ(setting("appearance"), JsonValue("dark"));
    EXPECT_EQ(setting("expansion.prefix"), JsonValue("!"));
    EXPECT_EQ(setting("expansion.animation"), JsonValue("pop"));
    for (Computer* each : {&a, &b, &c}) {
        EXPECT_EQ(each->text("appearance"), QStringLiteral("dark"));
        EXPECT_EQ(each->text("abbreviationPrefix"), QStringLiteral("!"));
        EXPECT_EQ(each->text("expansionAnimation"), QStringLiteral("pop"));
    }
}

// Two computers write in the same second, each into its own copy of a cloud drive's folder, and the drive keeps
// one of the files for both. Neither version is newer; both computers settle on one set of values that keeps a
// change of each, and where both changed one setting, the same one wins on both.
TEST_F(SettingsSyncTest, VersionsOfTheSameSecondFromTwoComputersSettleOnTheSameValues)
{
    struct Case
    {
        const char* name;
        bool driveKeepsTheFirsts; // else the second's
        const char* secondChanges; // "appearance" (as the first) or "abbreviationPrefix"
    };
    const Case cases[] = {
        {"other settings, the first's file kept", true, "abbreviationPrefix"},
        {"other settings, the second's file kept", false, "abbreviationPrefix"},
        {"the same setting, the first's file kept", true, "appearance"},
        {"the same setting, the second's file kept", false, "appearance"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir drive;
        const QString folderA = drive.file(QStringLiteral("a"));
        const QString folderB = drive.file(QStringLiteral("b"));
        QDir().mkpath(folderA);
        QDir().mkpath(folderB);
        const auto fileIn = [&](const QString& f) { return SettingsSyncFile::path(f, SettingsSync::applicationId); };
        // The drive hands one folder's file to the other.
        const auto carry = [&](const QString& from, const QString& to) {
            QFile source(fileIn(from));
            ASSERT_TRUE(source.open(QIODevice::ReadOnly));
            ASSERT_TRUE(files::writeAtomically(fileIn(to), source.readAll()));
        };
        Computer a(scheduler), b(scheduler);
        // The second computer's id is the greater one: it wins a setting both changed.
        a.defaults.set(SettingsSync::syncIdKey, QStringLiteral("11111111-0000-0000-0000-000000000000"));
        b.defaults.set(SettingsSync::syncIdKey, QStringLiteral("22222222-0000-0000-0000-000000000000"));
        a.startSyncing(folderA);
        carry(folderA, folderB);
        b.startSyncing(folderB);
        scheduler.advance(SettingsSync::rereadInterval);

        a.setText("appearance", QStringLiteral("dark"));
        const bool same = QByteArray(c.secondChanges) == "appearance";
        b.setText(c.secondChanges, same ? QStringLiteral("light") : QStringLiteral("!"));
        scheduler.advance(SettingsSync::writeDelay); // both write in the same second
        if (c.driveKeepsTheFirsts)
            carry(folderA, folderB);
        else
            carry(folderB, folderA);
        // Each computer reads what the drive left, writes if it must, and the drive carries that write on.
        for (int round = 0; round < 3; ++round) {
            a.sync.readFolder();
            carry(folderA, folderB);
            b.sync.readFolder();
            carry(folderB, folderA);
        }

        EXPECT_EQ(a.text("appearance"), same ? QStringLiteral("light") : QStringLiteral("dark"));
        EXPECT_EQ(b.text("appearance"), a.text("appearance"));
        EXPECT_EQ(b.text("abbreviationPrefix"), a.text("abbreviationPrefix"));
        if (!same) {
            EXPECT_EQ(a.text("abbreviationPrefix"), QStringLiteral("!"));
        }
    }
}

namespace {

// Two computers on one clock whose shared folder can go offline (a drive unmounted, a share gone).
class OfflineFolderTest : public SettingsSyncTest
{
protected:
    void takeFolderOffline() { ASSERT_TRUE(QDir().rename(folder(), away())); }
    void bringFolderBack() { ASSERT_TRUE(QDir().rename(away(), folder())); }
    QString away() const { return folder() + QStringLiteral(".away"); }
    void TearDown() override
    {
        if (QFileInfo::exists(away()))
            QDir().rename(away(), folder());
    }

    // The first computer changes the appearance while the folder is offline; its write fails.
    void changeWhileOffline(const char* appearance)
    {
        takeFolderOffline();
        a.setText("appearance", QString::fromLatin1(appearance));
        scheduler.advance(SettingsSync::writeDelay);
        EXPECT_EQ(a.sync.status(), Status::waitingForFolder());
        scheduler.advance(5);
        bringFolderBack();
    }

    Computer a {scheduler};
    Computer b {scheduler};
};

} // namespace

TEST_F(OfflineFolderTest, ALaterChangeElsewhereWinsOverAChangeThatFailedToBeWritten)
{
    a.startSyncing(folder());
    b.startSyncing(folder());
    changeWhileOffline("dark");
    b.setText("appearance", QStringLiteral("light"));
    scheduler.advance(SettingsSync::writeDelay);

    a.sync.readFolder();
    EXPECT_EQ(a.text("appearance"), QStringLiteral("light"));
    EXPECT_EQ(a.sync.status(), Status::synced(scheduler.now()));
    // The next unrelated change here does not bring the outdated value back.
    a.setText("abbreviationPrefix", QStringLiteral("#"));
    scheduler.advance(SettingsSync::writeDelay);
    EXPECT_EQ(setting("appearance"), JsonValue("light"));
    EXPECT_EQ(setting("expansion.prefix"), JsonValue("#"));
    EXPECT_EQ(a.text("appearance"), QStringLiteral("light"));
}

TEST_F(OfflineFolderTest, AChangeThatFailedToBeWrittenIsWrittenByTheNextRead)
{
    a.startSyncing(folder());
    b.startSyncing(folder());
    // The other computer's change is older than the failed write, though this computer has not read it yet.
    b.setText("appearance", QStringLiteral("light"));
    b.setText("expansionAnimation", QStringLiteral("pop"));
    scheduler.advance(SettingsSync::writeDelay);
    changeWhileOffline("dark");

    a.sync.readFolder();
    EXPECT_EQ(a.text("appearance"), QStringLiteral("dark"));
    EXPECT_EQ(a.text("expansionAnimation"), QStringLiteral("pop"));
    EXPECT_EQ(setting("appearance"), JsonValue("dark")) << "written at once, not only with the next change";
    EXPECT_EQ(setting("expansion.animation"), JsonValue("pop"));
    EXPECT_EQ(a.sync.status(), Status::synced(scheduler.now()));

    b.sync.readFolder();
    EXPECT_EQ(b.text("appearance"), QStringLiteral("dark"));
}

TEST_F(OfflineFolderTest, ALaterVersionThatLeftTheSettingAloneKeepsTheFailedChange)
{
    a.startSyncing(folder());
    b.startSyncing(folder());
    changeWhileOffline("dark");
    b.setText("abbreviationPrefix", QStringLiteral("!"));
    scheduler.advance(SettingsSync::writeDelay);

    a.sync.readFolder();
    EXPECT_EQ(a.text("appearance"), QStringLiteral("dark"));
    EXPECT_EQ(a.text("abbreviationPrefix"), QStringLiteral("!"));
    EXPECT_EQ(setting("appearance"), JsonValue("dark"));
    EXPECT_EQ(setting("expansion.prefix"), JsonValue("!"));
}

TEST_F(OfflineFolderTest, AFailedWriteIsSettledByTheNextWriteToo)
{
    a.startSyncing(folder());
    b.startSyncing(folder());
    changeWhileOffline("dark");
    b.setText("appearance", QStringLiteral("light"));
    scheduler.advance(SettingsSync::writeDelay);

    // No read in between: the write of an unrelated change finds the newer version itself.
    a.setText("abbreviationPrefix", QStringLiteral("#"));
    scheduler.advance(SettingsSync::writeDelay);
    EXPECT_EQ(a.text("appearance"), QStringLiteral("light"));
    EXPECT_EQ(setting("appearance"), JsonValue("light"));
    EXPECT_EQ(setting("expansion.prefix"), JsonValue("#"));
}

TEST_F(SettingsSyncTest, AFolderThatAppearsLaterIsWatchedAtOnce)
{
    const QString cloud = dir.file(QStringLiteral("drive/cloud"));
    const QString settingsDirectory = QDir(cloud).filePath(SettingsSyncFile::directoryName);
    const QString file = SettingsSyncFile::path(cloud, SettingsSync::applicationId);
    auto writeElsewhere = [&](Date modified, const char* appearance) {
        ASSERT_TRUE(files::writeAtomically(file,
                                           QByteArrayLiteral(R"({"app": "zivadari", "modified": ")") +
                                               SettingsSyncFile::formatDate(modified).toUtf8() +
                                               R"(", "settings": {"appearance": ")" + appearance + R"("}})"));
    };
    computer.startSyncing(cloud);
    EXPECT_EQ(computer.sync.status(), Status::waitingForFolder());
    EXPECT_EQ(computer.sync.watchedDirectory(), dir.path());

    // The drive is mounted; no timer runs meanwhile, only the watch can tell.
    ASSERT_TRUE(QDir().mkpath(cloud));
    ASSERT_TRUE(waitUntil([&] { return computer.sync.watchedDirectory() == settingsDirectory; }));
    ASSERT_TRUE(waitUntil([&] { return computer.sync.status() == Status::synced(scheduler.now()); }));
    writeElsewhere(scheduler.now().wholeSeconds().plus(10), "dark");
    EXPECT_TRUE(waitUntil([&] { return computer.text("appearance") == QLatin1String("dark"); }));

    // It goes away and comes back with a newer version.
    ASSERT_TRUE(QDir(dir.file(QStringLiteral("drive"))).removeRecursively());
    ASSERT_TRUE(waitUntil([&] { return computer.sync.watchedDirectory() == dir.path(); }));
    EXPECT_EQ(computer.sync.status(), Status::waitingForFolder());
    ASSERT_TRUE(QDir().mkpath(settingsDirectory));
    writeElsewhere(scheduler.now().wholeSeconds().plus(20), "light");
    EXPECT_TRUE(waitUntil([&] { return computer.text("appearance") == QLatin1String("light"); }));
    EXPECT_EQ(computer.sync.watchedDirectory(), settingsDirectory);
}

TEST(SettingsSyncStatus, Texts)
{
    const Date now = Date::fromSeconds(1'700'000'000);
    struct Case
    {
        Status status;
        const char* locale;
        QString text;
    };
    const Case cases[] = {
        {Status::off(), "en", QString()},
        {Status::waitingForFolder(), "en", QStringLiteral("Waiting for the folder")},
        {Status::unreadable(), "en", QStringLiteral("Couldn't read the settings in the folder")},
        {Status::synced(now.plus(-120)), "en", QStringLiteral("Last synced 2 minutes ago")},
        {Status::synced(now.plus(-150)), "en_US", QStringLiteral("Last synced 2 minutes ago")},
        {Status::synced(now.plus(-3 * 3600)), "en", QStringLiteral("Last synced 3 hours ago")},
        {Status::synced(now.plus(-86400)), "en", QStringLiteral("Last synced yesterday")},
        {Status::synced(now.plus(-0.4)), "en", QStringLiteral("Last synced now")},
        {Status::synced(now.plus(-120)), "de", QStringLiteral("Last synced vor 2 Minuten")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsSync::statusText(c.status, now, QString::fromLatin1(c.locale)), c.text) << c.locale;
}
