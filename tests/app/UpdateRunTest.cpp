#include "app/Services.h"
#include "app/SingleInstance.h"
#include "core/Defaults.h"
#include "platform/network/QtHttpTransport.h"
#include "services/InstallLocation.h"
#include "services/TestSigner.h"
#include "support/FakePasteboard.h"
#include "support/FakeUpdateAlerts.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualScheduler.h"
#include "support/ProgramFiles.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

#include <functional>
#include <memory>

namespace zv {
namespace {

using test::LoopbackHttpServer;
using test::processRuns;
using test::readFile;
using test::waitUntil;
using Kind = SelfUpdateProgress::Phase::Kind;

const QString kTarget = QStringLiteral("testos-1-x86_64");
const QString kProgramName = QStringLiteral("lumeno-zivadari");
const QString kStagingPrefix = QStringLiteral(".lumeno-zivadari-update-");

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The whole update as the program makes it, against a site on the loopback interface: the check finds a newer
// build, the alert's "Update" downloads and verifies it, the program is swapped, the new one is started and
// reports over the single-instance socket that it runs, the old instance quits, and the new one clears what the
// update left. Links named like staging folders are planted beside the program before and during the run.
// Members are public: the case table arranges each case on the fixture.
class UpdateRun : public ::testing::Test
{
public:
    UpdateRun()
    {
        program = install.file(kProgramName);
        writeFile(program, "#!/bin/sh\necho old build\n");
        ::chmod(QFile::encodeName(program).constData(), 0755);
        oldProgram = readFile(program);
        // The new build: a script that runs the probe as the program at this place.
        newProgram = "#!/bin/sh\nexec '" + QByteArray(ZV_RELAUNCH_PROBE) + "' --program \"$0\" \"$@\"\n";
        writeFile(letter, "keep");
        serve(newProgram, signer);
        // What stands for the running instance that the update replaces; it ends when that one quits.
        replaced.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        replaced.waitForStarted();
    }
    ~UpdateRun() override
    {
        replaced.kill();
        replaced.waitForFinished();
        for (const qint64 pid : launched)
            ::kill(pid_t(pid), SIGKILL);
    }

    void serve(const QByteArray& bytes, const test::TestSigner& by)
    {
        server.route("/updates/zivadari-linux.json",
                     LoopbackHttpServer::Response {200,
                                                   R"({"version":"2.0","build":101,"download":")" +
                                                       server.url("/download").toEncoded() + R"("})"});
        server.route("/download/program", LoopbackHttpServer::Response {200, bytes});
        const QByteArray feed = R"({"arch":")" + QSysInfo::buildCpuArchitecture().toLatin1() +
            R"(","build":101,"expires":)" + QByteArray::number(1'700'000'000 + 86'400) + R"(,"length":)" +
            QByteArray::number(bytes.size()) + R"(,"platform":"linux","sha256":")" +
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + R"(","target":")" +
            kTarget.toLatin1() + R"(","url":")" + server.url("/download/program").toEncoded() + R"(","version":"2.0"})";
        server.route("/updates/zivadari-linux-feed.json", LoopbackHttpServer::Response {200, feed});
        server.route("/updates/zivadari-linux-feed.json.sig",
                     LoopbackHttpServer::Response {200, by.sign(feed).toBase64()});
    }

    // The program's own wiring (Services, SingleInstance's report), with the desktop's launch in a private runtime
    // folder, where the new program finds this instance's socket.
    Services& services()
    {
        if (m_services)
            return *m_services;
        ServiceEnvironment env;
        env.siteRoot = server.root();
        env.appBuildNumber = [] { return qint64(100); };
        env.appShortVersion = [] { return QStringLiteral("1.3"); };
        env.openUrl = [](const QUrl&) {};
        Services::Ports ports;
        ports.launch = [this](const QString& path, const QStringList& arguments) -> std::optional<qint64> {
            QProcess process;
            process.setProgram(path);
            process.setArguments(arguments);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
            process.setProcessEnvironment(environment);
            qint64 pid = 0;
            if (!process.startDetached(&pid))
                return std::nullopt;
            launched.push_back(pid);
            return pid;
        };
        ports.stop = [](qint64 pid) { ::kill(pid_t(pid), SIGKILL); };
        ports.quit = [this] {
            ++quits;
            // Not inside the instance's own signal: on the next turn of the event loop, its socket goes with the
            // process, as when the old program ends.
            QTimer::singleShot(0, [this] {
                instance.reset();
                replaced.kill();
            });
        };
        SelfUpdate::Config config;
        config.programPath = program;
        config.publicKeys = {signer.publicKey()};
        config.target = kTarget;
        config.relaunchArguments = Services::relaunchArguments(replaced.processId());
        m_services = std::make_unique<Services>(
            Services::Deps {transport, clock, clock, clock, defaults, pasteboard, alerts, panel}, ports, env, config,
            false);
        QObject::connect(instance.get(), &SingleInstance::replacementReady,
                         [this] { m_services->selfUpdate().newProgramReady(); });
        return *m_services;
    }

    // Checks, answers the alert with "Update" and waits until the update waits to restart or has failed.
    void updateUntilRestart()
    {
        services().checkForUpdates();
        ASSERT_TRUE(waitUntil([&] { return alerts.openCount() > 0; }, 10000));
        alerts.answer(UpdateAlert::Button::Update);
        ASSERT_TRUE(waitUntil(
            [&] {
                return services().selfUpdate().progress().phase().kind == Kind::WaitingToQuit || alerts.openCount() > 0;
            },
            10000));
    }

    // Links named like staging folders, to a folder of the user's and to a file in it.
    void plantLinks(const QString& tag)
    {
        ASSERT_TRUE(QFile::link(documents.path(), install.file(kStagingPrefix + tag)));
        ASSERT_TRUE(QFile::link(letter, install.file(kStagingPrefix + tag + u'f')));
    }
    void expectLinksAndTargetsIntact(int planted)
    {
        const QStringList links =
            QDir(install.path()).entryList({kStagingPrefix + u'*'}, QDir::AllEntries | QDir::System | QDir::Hidden);
        EXPECT_EQ(links.size(), planted);
        for (const QString& name : links)
            EXPECT_TRUE(QFileInfo(install.file(name)).isSymLink()) << name.toStdString();
        EXPECT_EQ(readFile(letter), "keep");
        EXPECT_EQ(QDir(documents.path()).entryList(QDir::Files), QStringList {QStringLiteral("letter.txt")});
    }
    // Besides the links, only the program.
    QStringList realEntries() const
    {
        return QDir(install.path())
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System |
                       QDir::NoSymLinks);
    }

    test::TempDir install;
    test::TempDir documents;
    test::TempDir runtime;
    const QString letter = documents.file(QStringLiteral("letter.txt"));
    QString program;
    QByteArray oldProgram;
    QByteArray newProgram;
    test::TestSigner signer;
    LoopbackHttpServer server;
    test::ManualScheduler clock;
    QtHttpTransport transport {clock};
    Defaults defaults;
    test::FakePasteboard pasteboard;
    test::FakeUpdateAlerts alerts;
    test::FakeSelfUpdatePanel panel;
    std::unique_ptr<SingleInstance> instance = std::make_unique<SingleInstance>(
        SingleInstance::socketPathIn(runtime.path(), QDir::tempPath(), runtime.path()));
    QProcess replaced;
    std::vector<qint64> launched;
    int quits = 0;

private:
    std::unique_ptr<Services> m_services;
};

TEST_F(UpdateRun, GoodUpdateIsSwappedStartedReadyAndCleanedUpBesideLinksItNeverFollows)
{
    ASSERT_TRUE(instance->claim()) << instance->errorText().toStdString();
    plantLinks(QStringLiteral("before"));

    updateUntilRestart();
    ASSERT_EQ(alerts.openCount(), 0);
    EXPECT_EQ(readFile(program), newProgram);
    plantLinks(QStringLiteral("during"));

    services().selfUpdate().restart();
    ASSERT_EQ(launched.size(), 1u);
    // The new program reports that it runs; only then does this instance quit, and the new one carries on.
    ASSERT_TRUE(waitUntil([&] { return quits == 1; }, 30'000));
    const qint64 started = launched.front();
    ASSERT_TRUE(waitUntil([&] { return !processRuns(started); }, 30'000));

    EXPECT_EQ(readFile(program), newProgram);
    EXPECT_FALSE(QFileInfo::exists(InstallLocation(program).previousPath()));
    expectLinksAndTargetsIntact(4);
    EXPECT_EQ(realEntries(), QStringList {kProgramName});
}

// Whatever goes wrong, the program stays byte for byte the one that ran, this instance keeps running, and the
// links planted beside it stay links to what they led to.
TEST_F(UpdateRun, BadUpdateLeavesTheProgramByteIdenticalAndTheLinksAlone)
{
    const struct
    {
        const char* name;
        std::function<void(UpdateRun&)> arrange;
        bool restarts;
    } cases[] = {
        {"signed by another key", [](UpdateRun& t) { t.serve(t.newProgram, test::TestSigner()); }, false},
        {"altered on the way",
         [](UpdateRun& t) {
             t.serve(t.newProgram, t.signer);
             t.server.route("/download/program",
                            LoopbackHttpServer::Response {200, QByteArray(t.newProgram).replace(100, 1, "!")});
         },
         false},
        {"a new program that ends at once",
         [](UpdateRun& t) { t.serve(QByteArray("#!/bin/sh\nexit 1\n") + QByteArray(100, '#'), t.signer); }, true},
    };
    ASSERT_TRUE(instance->claim()) << instance->errorText().toStdString();
    plantLinks(QStringLiteral("before"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*this);
        updateUntilRestart();
        if (c.restarts) {
            ASSERT_EQ(alerts.openCount(), 0);
            services().selfUpdate().restart();
            ASSERT_FALSE(launched.empty());
            const qint64 started = launched.back();
            ASSERT_TRUE(waitUntil([&] { return !processRuns(started); }, 30'000));
            clock.advance(SelfUpdate::readyTimeout);
        }
        ASSERT_EQ(alerts.openCount(), 1);
        EXPECT_EQ(alerts.shown.back(), UpdateAlert::installFailed(QStringLiteral("127.0.0.1")));
        alerts.answer(UpdateAlert::Button::Cancel);
        EXPECT_EQ(quits, 0);
        EXPECT_TRUE(processRuns(replaced.processId()));
        EXPECT_EQ(readFile(program), oldProgram);
        expectLinksAndTargetsIntact(2);
        EXPECT_EQ(realEntries(), QStringList {kProgramName});
    }
}

} // namespace
} // namespace zv
