#include "HistoryRig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace zv;
using namespace zv::test;
using namespace zv::pasteboard_type;

TEST(ClipboardHistory, RecordsCopiesOnTheChangeNotice)
{
    HistoryRig rig;
    rig.copy(QStringLiteral("on the pasteboard before start"));
    rig.history->start();
    rig.notice();
    EXPECT_TRUE(rig.texts().isEmpty()) << "what is there at start is not recorded";

    rig.copy(QStringLiteral("first"));
    rig.copy(QStringLiteral("second"));
    rig.notice();
    EXPECT_EQ(rig.texts(), QStringList {"second"}) << "a burst of notices reads the pasteboard once";
}

// The main thread only reads what was copied; capturing, sealing and writing wait for the worker. Copies that come
// meanwhile are each read at their notice and each recorded, in order; the same content twice is one item with one
// payload; the index is written once for all of them.
TEST(ClipboardHistory, CopiesAreWrittenInTheBackgroundAndEachIsRecorded)
{
    HistoryRig rig;
    auto background = std::make_shared<ManualBackground>();
    rig.background = background;
    rig.history = rig.makeHistory();
    rig.history->start();
    const auto payloadFiles = [&] {
        QStringList names = QDir(rig.folder()).entryList(QDir::Files);
        names.removeAll(QStringLiteral("index"));
        return names.size();
    };

    for (const char* text : {"one", "two", "three", "one"}) {
        rig.copy(QString::fromUtf8(text));
        rig.notice();
    }
    EXPECT_EQ(background->pending(), 4u) << "every copy is on its way";
    EXPECT_TRUE(rig.texts().isEmpty());
    EXPECT_EQ(payloadFiles(), 0) << "nothing was sealed or written on the main thread";
    const qint64 revision = rig.history->revision();

    background->runAll();
    EXPECT_EQ(rig.texts(), (QStringList {"one", "three", "two"}));
    EXPECT_EQ(rig.history->revision(), revision + 4);
    EXPECT_EQ(payloadFiles(), 3);
    ClipboardHistoryStore reread(rig.folder(),
                                 std::make_unique<AESClipboardCipher>(rig.crypto, rig.keychain.items.first()));
    reread.load();
    EXPECT_EQ(reread.items(), rig.history->existingStore()->items()) << "the index was written after the last";

    // A copy on its way when the history is cleared is not recorded after the clear.
    rig.copy(QStringLiteral("before the clear"));
    rig.notice();
    rig.history->clear();
    background->runAll();
    EXPECT_TRUE(rig.texts().isEmpty());
    EXPECT_EQ(payloadFiles(), 0);

    // The history waits for a copy on its way before it goes.
    rig.copy(QStringLiteral("at the end"));
    rig.notice();
    rig.history.reset();
    EXPECT_TRUE(background->waited());
    background->runAll();
}

TEST(ClipboardHistory, PauseOffAndRefreshNeverRecordWhatIsAlreadyThere)
{
    const struct
    {
        const char* name;
        std::function<void(HistoryRig&)> stop;
        std::function<void(HistoryRig&)> resume;
    } cases[] = {
        {"pause", [](HistoryRig& r) { r.history->setPaused(true); },
         [](HistoryRig& r) { r.history->setPaused(false); }},
        {"history off", [](HistoryRig& r) { r.enabled = false; },
         [](HistoryRig& r) {
             r.enabled = true;
             r.history->refresh();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryRig rig;
        rig.history->start();
        c.stop(rig);
        rig.copy(QStringLiteral("during"));
        rig.notice();
        rig.copy(QStringLiteral("still during"));
        c.resume(rig);
        rig.notice();
        EXPECT_TRUE(rig.texts().isEmpty());
        rig.copy(QStringLiteral("after"));
        rig.notice();
        EXPECT_EQ(rig.texts(), QStringList {"after"});
    }
}

TEST(ClipboardHistory, NothingButTheNextExpiryWakesTheIdleHistory)
{
    const struct
    {
        const char* name;
        bool enabled;
        ClipboardKeepRule keep;
        int timers;
    } cases[] = {
        {"kept by count", true, ClipboardKeepRule::items(50), 0},
        {"kept by age", true, ClipboardKeepRule::days(1), 1},
        {"history off", false, ClipboardKeepRule::days(1), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryRig rig;
        rig.keep = c.keep;
        rig.history->start();
        rig.copy(QStringLiteral("copied"));
        rig.notice();
        rig.enabled = c.enabled;
        rig.history->refresh();
        EXPECT_EQ(rig.scheduler.pendingCount(), c.timers);
    }
}

TEST(ClipboardHistory, PauseIsStoredAndReadBack)
{
    HistoryRig rig;
    rig.history->setPaused(true);
    EXPECT_EQ(rig.defaults.boolValue(ClipboardHistory::pausedKey), true);
    EXPECT_EQ(rig.iconUpdates, 1);
    rig.history->setPaused(true);
    EXPECT_EQ(rig.iconUpdates, 2) << "side effects run on every assignment";
    EXPECT_TRUE(rig.makeHistory()->isPaused());
}

TEST(ClipboardHistory, OwnWritesAreNotRecorded)
{
    HistoryRig rig;
    rig.history->start();
    rig.copy(QStringLiteral("old"));
    rig.notice();
    const ClipboardItem old = rig.history->existingStore()->items().front();
    rig.copy(QStringLiteral("newer"));
    rig.notice();

    rig.history->paste(old);
    rig.notice();
    EXPECT_EQ(rig.texts(), (QStringList {"newer", "old"})) << "a paste moves nothing";
    EXPECT_EQ(rig.pasteboard.string(), QStringLiteral("old"));

    rig.trusted = false;
    rig.history->paste(old);
    rig.notice();
    EXPECT_EQ(rig.permissionWindows, 1);
    EXPECT_FALSE(rig.pasteboard.items().front().contains(Transient)) << "left for a manual paste, unmarked";
    EXPECT_EQ(rig.texts(), (QStringList {"newer", "old"}));

    // The text inserter's restore is reported through the hook too.
    rig.pasteboard.copyTextFromElsewhere(QStringLiteral("restored content"));
    rig.ownWriteHook(rig.pasteboard.changeCount());
    rig.notice();
    EXPECT_EQ(rig.texts(), (QStringList {"newer", "old"}));
}

TEST(ClipboardHistory, KeepsTheThirtyTwoLargestOwnChanges)
{
    HistoryRig rig;
    for (qint64 count = 100; count < 133; ++count)
        rig.history->noteOwnChange(count);
    EXPECT_EQ(rig.history->ownChanges().size(), 32);
    EXPECT_FALSE(rig.history->ownChanges().contains(100));
    EXPECT_TRUE(rig.history->ownChanges().contains(101));
    EXPECT_TRUE(rig.history->ownChanges().contains(132));
}

TEST(ClipboardHistory, ItemsArePrunedAsSoonAsTheKeepRuleLetsThemGo)
{
    HistoryRig rig;
    rig.keep = ClipboardKeepRule::days(1);
    rig.history->start();
    rig.scheduler.advance(4000);
    EXPECT_EQ(rig.storeAttempts, 0) << "waiting never makes the store";

    rig.copy(QStringLiteral("a"));
    rig.notice();
    const qint64 afterCopy = rig.history->revision();
    rig.scheduler.advance(86400 - 1);
    EXPECT_EQ(rig.texts(), QStringList {"a"});
    EXPECT_EQ(rig.history->revision(), afterCopy);
    rig.scheduler.advance(1.1);
    EXPECT_TRUE(rig.texts().isEmpty()) << "pruned by age while idle, when the day is over";
    EXPECT_EQ(rig.history->revision(), afterCopy + 1);
    EXPECT_EQ(rig.scheduler.pendingCount(), 0);

    // An item unpinned beyond the kept count goes at once.
    rig.keep = ClipboardKeepRule::items(10);
    for (int i = 0; i < 11; ++i) {
        rig.copy(QString::number(i));
        rig.notice();
        if (i == 0)
            rig.history->setPinned(rig.history->existingStore()->items().front().id, true);
    }
    EXPECT_EQ(rig.texts().size(), 11);
    rig.history->setPinned(rig.history->existingStore()->items().back().id, false);
    rig.scheduler.runDue();
    EXPECT_EQ(rig.texts().size(), 10);
    EXPECT_FALSE(rig.texts().contains(QStringLiteral("0")));

    const qint64 beforeRefresh = rig.history->revision();
    rig.history->refresh();
    EXPECT_EQ(rig.history->revision(), beforeRefresh + 1) << "refresh always raises the revision";
}

TEST(ClipboardHistory, HasHistoryWithoutMakingTheStore)
{
    HistoryRig rig;
    EXPECT_FALSE(rig.history->hasHistory());
    QDir().mkpath(rig.folder());
    QFile index(rig.folder() + QStringLiteral("/index"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.close();
    rig.enabled = false;
    EXPECT_TRUE(rig.history->hasHistory());
    EXPECT_EQ(rig.storeAttempts, 0);
    EXPECT_EQ(rig.keychain.reads, 0);

    rig.enabled = true;
    rig.history->start();
    rig.copy(QStringLiteral("pin me"));
    rig.notice();
    rig.history->setPinned(rig.history->existingStore()->items().front().id, true);
    rig.history->clear();
    EXPECT_TRUE(rig.history->hasHistory()) << "pinned items are history";
}

TEST(ClipboardHistory, AFailingKeychainRecordsAndDeletesNothingAndIsAskedAgain)
{
    HistoryRig rig;
    rig.history->start();
    rig.copy(QStringLiteral("kept"));
    rig.notice();
    const QByteArray key = rig.keychain.items.first();

    // Another run while the keyring is locked or stopped.
    rig.history = rig.makeHistory();
    rig.history->start();
    rig.keychain.failing = true;
    const QStringList filesBefore = QDir(rig.folder()).entryList(QDir::Files);
    rig.copy(QStringLiteral("while locked"));
    rig.notice();
    EXPECT_EQ(rig.history->existingStore(), nullptr);
    rig.history->paste(ClipboardItem {});
    EXPECT_EQ(rig.beeps, 1);
    EXPECT_EQ(QDir(rig.folder()).entryList(QDir::Files), filesBefore);
    EXPECT_EQ(rig.keychain.items.first(), key);

    rig.keychain.failing = false;
    rig.copy(QStringLiteral("back again"));
    rig.notice();
    EXPECT_EQ(rig.texts(), (QStringList {"back again", "kept"}));
}

// Without a key the history keeps the keychain's reason, for the panel and the settings page to say, and drops it
// as soon as a later copy finds the key.
TEST(ClipboardHistory, KeepsWhyTheKeychainGaveNoKeyUntilTheKeyComesBack)
{
    using Problem = Keychain::Problem;
    const struct
    {
        const char* name;
        bool readFails;
        Problem problem;
    } cases[] = {
        {"no keyring on the bus", true, Problem::NoService},
        {"locked", true, Problem::Locked},
        {"refused", true, Problem::Refused},
        {"no answer in time", true, Problem::NoAnswer},
        {"another error", true, Problem::Failed},
        {"a first key that cannot be stored", false, Problem::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryRig rig;
        rig.keychain.failing = c.readFails;
        rig.keychain.failWrites = !c.readFails;
        rig.keychain.problem = c.problem;
        rig.history->start();
        rig.copy(QStringLiteral("while there is no key"));
        rig.notice();
        EXPECT_EQ(rig.history->keyProblem(), c.problem);
        EXPECT_EQ(rig.history->existingStore(), nullptr);

        rig.keychain.failing = rig.keychain.failWrites = false;
        rig.copy(QStringLiteral("with the key"));
        rig.notice();
        EXPECT_EQ(rig.history->keyProblem(), Problem::None);
        EXPECT_EQ(rig.texts(), QStringList {"with the key"});
    }
}

// A keychain that has not answered by the copy is asked again shortly, until it answers: then the history says
// why it has no key (or starts recording) without waiting for another copy, and stops asking.
TEST(ClipboardHistory, AsksForTheKeyAgainOnlyWhileTheKeychainHasNotAnswered)
{
    HistoryRig rig;
    int tries = 0;
    rig.storeFactory = [&]() -> ClipboardHistory::StoreAccess {
        ClipboardHistory::StoreAccess access;
        if (++tries < 3)
            access.waiting = true;
        else
            access.problem = Keychain::Problem::Locked;
        return access;
    };
    rig.history = rig.makeHistory();
    rig.history->start();
    rig.copy(QStringLiteral("before the keychain answers"));
    rig.notice();
    const qint64 revision = rig.history->revision();
    EXPECT_EQ(tries, 1);
    rig.scheduler.advance(ClipboardHistory::keyLookInterval);
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(rig.history->revision(), revision) << "nothing to show yet";
    rig.scheduler.advance(ClipboardHistory::keyLookInterval);
    EXPECT_EQ(tries, 3);
    EXPECT_EQ(rig.history->keyProblem(), Keychain::Problem::Locked);
    EXPECT_EQ(rig.history->revision(), revision + 1) << "the views learn the reason";
    rig.scheduler.advance(ClipboardHistory::keyLookInterval * 20);
    EXPECT_EQ(tries, 3) << "an answer ends the asking; the next copy asks again";
}

// The copy that finds the keychain slow to answer (just unlocked, or starting) is recorded once the key comes, with
// its own time; a copy made while the keychain then refuses is not kept anywhere.
TEST(ClipboardHistory, TheCopyThatWaitedForTheKeyIsRecordedWhenItComes)
{
    struct Case
    {
        const char* name;
        bool keyComes;
    };
    for (const Case c : {Case {"the key comes", true}, Case {"the keychain refuses", false}}) {
        SCOPED_TRACE(c.name);
        HistoryRig rig;
        ClipboardKeyReader keys(rig.keychain, rig.crypto, AESClipboardCipher::defaultService, rig.keyAnswerWait);
        int tries = 0;
        rig.storeFactory = [&]() -> ClipboardHistory::StoreAccess {
            ClipboardHistory::StoreAccess access;
            if (++tries < 2)
                access.waiting = true;
            else if (c.keyComes)
                return ClipboardHistory::makeDefaultStore(keys, rig.crypto);
            else
                access.problem = Keychain::Problem::Refused;
            return access;
        };
        rig.history = rig.makeHistory();
        rig.history->start();
        rig.copy(QStringLiteral("copied while the keyring opened"));
        rig.notice();
        EXPECT_EQ(rig.texts(), QStringList());
        rig.scheduler.advance(ClipboardHistory::keyLookInterval);
        EXPECT_EQ(rig.texts(), c.keyComes ? QStringList {"copied while the keyring opened"} : QStringList());
        rig.copy(QStringLiteral("next"));
        rig.notice();
        rig.scheduler.advance(ClipboardHistory::keyLookInterval * 4);
        EXPECT_EQ(rig.texts(), c.keyComes ? QStringList({"next", "copied while the keyring opened"}) : QStringList());
    }
}

// "Clear History" without the key deletes the history's files by their names, pinned items too (none can be
// read), and nothing else in the folder or outside it.
TEST(ClipboardHistory, ClearWithoutTheKeyDeletesTheHistorysFilesOnly)
{
    HistoryRig rig;
    rig.history->start();
    rig.copy(QStringLiteral("one"));
    rig.notice();
    rig.copy(QStringLiteral("two"));
    rig.notice();
    rig.history->setPinned(rig.history->existingStore()->items().front().id, true);
    const QDir folder(rig.folder());
    QFile(folder.filePath(QStringLiteral("index (unreadable 20260101-000000)"))).open(QIODevice::WriteOnly);
    QFile(folder.filePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);
    ASSERT_EQ(folder.entryList(QDir::Files).size(), 5);

    rig.history = rig.makeHistory();
    rig.keychain.failing = true;
    rig.keychain.problem = Keychain::Problem::Locked;
    ASSERT_TRUE(rig.history->hasHistory());
    rig.history->clear();
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), QStringList {"notes.txt"});
    EXPECT_FALSE(rig.history->hasHistory());
    EXPECT_EQ(rig.history->clearFailure(), QString());
}

// A history folder that the checks refuse (another user's folder could be behind it) is not emptied; the failure
// says why, and what the folder leads to stays whole.
TEST(ClipboardHistory, ClearWithoutTheKeyDeletesNothingInARefusedFolder)
{
    HistoryRig rig;
    const QString item = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    const QString elsewhere = rig.linkFolderElsewhere({QStringLiteral("index"), item});

    rig.keychain.failing = true;
    ASSERT_TRUE(rig.history->hasHistory());
    rig.history->clear();
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files), (QStringList {item, "index"}));
    EXPECT_TRUE(rig.history->clearFailure().contains(QStringLiteral("is a link, not a folder")))
        << rig.history->clearFailure().toStdString();
}

// A keyring that never answers holds each call until its timeout. The key is read beside the main thread: the
// copies go on (unrecorded) while the one read waits, and no second read piles up behind it.
TEST(ClipboardHistory, AKeyringThatDoesNotAnswerHoldsUpNoCopy)
{
    HistoryRig rig;
    std::promise<void> answer;
    const std::shared_future<void> answered = answer.get_future().share();
    std::promise<void> asked;
    std::atomic<int> waiting = 0;
    rig.keychain.onRead = [&] {
        if (waiting++ == 0)
            asked.set_value();
        answered.wait_for(std::chrono::seconds(5)); // a keyring's timeout
    };
    rig.keyAnswerWait = std::chrono::milliseconds(0);
    rig.history = rig.makeHistory();
    rig.history->start();
    for (int i = 0; i < 6; ++i) {
        rig.copy(QStringLiteral("copy %1").arg(i));
        rig.notice();
    }
    asked.get_future().wait();
    EXPECT_EQ(rig.history->existingStore(), nullptr);
    EXPECT_EQ(waiting, 1) << "one read under way, every copy went on without waiting for it";
    answer.set_value();
    rig.history.reset(); // ends once the read has answered
}

TEST(ClipboardHistory, PastingAGonePayloadDropsTheItemAndBeeps)
{
    HistoryRig rig;
    rig.history->start();
    rig.copy(QStringLiteral("soon gone"));
    rig.notice();
    const ClipboardItem item = rig.history->existingStore()->items().front();
    QFile::remove(rig.folder() + QLatin1Char('/') + item.id);
    const qint64 revision = rig.history->revision();
    rig.history->paste(item);
    EXPECT_EQ(rig.beeps, 1);
    EXPECT_EQ(rig.history->revision(), revision + 1);
    EXPECT_TRUE(rig.texts().isEmpty());
    EXPECT_TRUE(rig.pasteboard.writes.isEmpty());
}

TEST(ClipboardHistory, SnippetContentByKind)
{
    HistoryRig rig;
    rig.history->start();
    const QString longText =
        QString(ClipboardHistoryStore::indexedTextLength, QLatin1Char('l')) + QStringLiteral("end");
    const struct
    {
        const char* name;
        ClipboardPayload copied;
        QString expectedText;
        bool expectRich;
    } cases[] = {
        {"files: one path per line",
         {{{FileUrl, "file:///x/a.txt"}}, {{FileUrl, "file:///x/b%20c.txt"}}},
         "/x/a.txt\n/x/b c.txt",
         false},
        {"rich without formatting becomes plain",
         {{{Rtf, "{\\rtf1\\ansi plain words}"}, {PlainText, "plain words"}}},
         "plain words",
         false},
        {"rich with formatting", {{{Rtf, "{\\rtf1\\ansi \\b bold\\b0}"}, {PlainText, "bold"}}}, "bold", true},
        {"picture gives its text only", {{{Png, "\x89PNG..."}}}, "", false},
        {"a text longer than the index keeps gives all of it", {{{PlainText, longText.toUtf8()}}}, longText, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig.pasteboard.copyFromElsewhere(c.copied);
        rig.notice();
        const ClipboardItem item = rig.history->existingStore()->items().front();
        const ClipboardRichText content = rig.history->snippetContent(item);
        EXPECT_EQ(content.text, c.expectedText);
        EXPECT_EQ(content.rich.has_value(), c.expectRich);
    }
}
