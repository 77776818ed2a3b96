#include "app/SingleInstance.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace zv;
using test::waitUntil;

namespace {

// The running copy on a thread of its own, as it runs in its own process: a later launch waits for its answer.
class RunningCopy
{
public:
    explicit RunningCopy(const QString& path)
        : m_instance(new SingleInstance(path))
    {
        claimed = m_instance->claim();
        QObject::connect(m_instance, &SingleInstance::reopenRequested, m_instance, [this] { ++reopened; });
        QObject::connect(m_instance, &SingleInstance::replacementReady, m_instance, [this] { ++ready; });
        QObject::connect(m_instance, &SingleInstance::searchRequested, m_instance, [this] { ++search; });
        QObject::connect(m_instance, &SingleInstance::clipboardHistoryRequested, m_instance, [this] { ++history; });
        m_instance->moveToThread(&m_thread);
        m_thread.start();
    }
    ~RunningCopy()
    {
        QMetaObject::invokeMethod(
            m_instance, [this] { delete m_instance; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    bool claimed = false;
    std::atomic<int> reopened = 0;
    std::atomic<int> ready = 0;
    std::atomic<int> search = 0;
    std::atomic<int> history = 0;

private:
    QThread m_thread;
    SingleInstance* m_instance;
};

} // namespace

// A second launch asks the running copy to reopen, or to open one of the panels, and hears its answer; a program
// started by an update tells the copy it replaces that it runs.
TEST(SingleInstance, LaterLaunchesReachTheRunningCopy)
{
    const auto asking = [](SingleInstance::Request request) {
        return [request](SingleInstance& later) { return !later.claim(request) && later.errorText().isEmpty(); };
    };
    const struct
    {
        const char* name;
        std::function<bool(SingleInstance&)> reach;
        int reopened;
        int ready;
        int search = 0;
        int history = 0;
    } cases[] = {
        {"second launch", asking(SingleInstance::Request::Reopen), 1, 0},
        {"started by an update", [](SingleInstance& later) { return later.reportReady(); }, 0, 1},
        {"--search", asking(SingleInstance::Request::Search), 0, 0, 1, 0},
        {"--clipboard-history", asking(SingleInstance::Request::ClipboardHistory), 0, 0, 0, 1},
        {"handed over before the toolkit starts",
         [](SingleInstance& later) { return later.handOver(SingleInstance::Request::Search); }, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const QString path = dir.file(QStringLiteral("app.socket"));
        RunningCopy running(path);
        ASSERT_TRUE(running.claimed);

        SingleInstance later(path);
        EXPECT_TRUE(c.reach(later)) << later.errorText().toStdString();
        waitUntil([&] { return running.reopened + running.ready + running.search + running.history > 0; });
        EXPECT_EQ(running.reopened, c.reopened);
        EXPECT_EQ(running.ready, c.ready);
        EXPECT_EQ(running.search, c.search);
        EXPECT_EQ(running.history, c.history);
        EXPECT_EQ(QFile::permissions(path) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
                  QFile::Permissions());
        // With nobody to tell, the report says so, and a hand-over leaves the socket to the copy that starts.
        SingleInstance alone(dir.file(QStringLiteral("other.socket")));
        EXPECT_FALSE(alone.reportReady());
        EXPECT_FALSE(alone.handOver(SingleInstance::Request::Search));
        EXPECT_TRUE(SingleInstance(dir.file(QStringLiteral("other.socket"))).claim());
    }
}

// Something that holds the socket and never answers (a hung copy, another program) is not taken for a running
// copy that showed itself: the launch ends saying why, and starts no second copy beside it.
TEST(SingleInstance, ACopyThatDoesNotAnswerIsReported)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("app.socket"));
    QLocalServer hung;
    ASSERT_TRUE(hung.listen(path));
    SingleInstance later(path, nullptr, 200);
    EXPECT_FALSE(later.claim());
    EXPECT_TRUE(later.errorText().contains(QStringLiteral("does not answer"))) << later.errorText().toStdString();
    EXPECT_TRUE(hung.isListening());
}

TEST(SingleInstance, StaleSocketFromACrashedCopyIsReplaced)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("app.socket"));
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    SingleInstance instance(path);
    EXPECT_TRUE(instance.claim()) << instance.errorText().toStdString();
}

// Never a name in a folder other users can enter: they could take it first. Nor can they keep the program from
// starting by making its folder in the temporary folder first.
TEST(SingleInstance, SocketLivesOnlyInAFolderPrivateToTheUser)
{
    test::TempDir dir;
    const QString runtime = dir.file(QStringLiteral("runtime"));
    const QString temp = dir.file(QStringLiteral("tmp"));
    const QString own = QDir(temp).filePath(QStringLiteral("lumeno-zivadari-%1").arg(::geteuid()));
    const QString home = dir.file(QStringLiteral("home/.cache/Lumeno Zivadari/instance"));
    const QByteArray ownName = QFile::encodeName(own);
    auto makeFolder = [](const QString& path, mode_t mode) {
        ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), mode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    };

    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        QString runtimeDir;
        QString expectedFolder; // empty: refused
    };
    const Case cases[] = {
        {"private runtime folder", [&] { makeFolder(runtime, 0700); }, runtime, runtime},
        {"no runtime folder: our own private folder in the temporary folder", [] {}, QString(), own},
        {"runtime folder others may enter", [&] { makeFolder(runtime, 0755); }, runtime, own},
        {"own folder found private", [&] { makeFolder(own, 0700); }, QString(), own},
        {"own folder others may enter: the one in the home folder", [&] { makeFolder(own, 0777); }, QString(), home},
        {"own folder made first by another user: the one in the home folder",
         [&] {
             makeFolder(own, 0700);
             ASSERT_EQ(::chown(ownName.constData(), 65534, 65534), 0);
         },
         QString(), home},
        {"own folder is a link to a private folder: the one in the home folder",
         [&] {
             makeFolder(runtime, 0700);
             ASSERT_TRUE(QFile::link(runtime, own));
         },
         QString(), home},
        {"no folder private",
         [&] {
             makeFolder(own, 0777);
             ASSERT_TRUE(QDir().mkpath(QFileInfo(home).absolutePath()));
             makeFolder(home, 0777);
         },
         QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(runtime).removeRecursively();
        QFile::remove(own);
        QDir(own).removeRecursively();
        QDir(dir.file(QStringLiteral("home"))).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(temp));
        if (::geteuid() != 0 && QString::fromLatin1(c.name).contains(QLatin1String("another user")))
            continue; // giving a folder away needs privileges
        c.prepare();
        QString error;
        const QString path = SingleInstance::socketPathIn(c.runtimeDir, temp, home, &error);
        if (c.expectedFolder.isEmpty()) {
            EXPECT_TRUE(path.isEmpty()) << path.toStdString();
            EXPECT_FALSE(error.isEmpty());
            SingleInstance refused(path);
            EXPECT_FALSE(refused.claim());
        } else {
            EXPECT_EQ(QFileInfo(path).absolutePath(), c.expectedFolder);
            struct stat info
            {
            };
            ASSERT_EQ(::lstat(QFile::encodeName(c.expectedFolder).constData(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0700u);
        }
    }
}
