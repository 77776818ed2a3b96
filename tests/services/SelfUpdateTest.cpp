#include "services/SelfUpdate.h"
#include "ServicesRig.h"
#include "TestSigner.h"
#include "support/FakeUpdateAlerts.h"
#include "support/TempDir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace zv {
namespace {

using test::LoopbackHttpServer;
using test::waitUntil;
using Kind = SelfUpdateProgress::Phase::Kind;

const QByteArray kOldProgram = "#!/bin/sh\necho old build\n";
const QByteArray kNewProgram = QByteArray("#!/bin/sh\necho new build\n") + QByteArray(70'000, '#');

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct FeedFields
{
    qint64 build = 101;
    QByteArray url;
    qint64 length = kNewProgram.size();
    QByteArray sha256 = QCryptographicHash::hash(kNewProgram, QCryptographicHash::Sha256).toHex();
    QByteArray platform = "linux";
    QByteArray arch = QSysInfo::buildCpuArchitecture().toLatin1();
};

QByteArray feedJson(const FeedFields& f)
{
    return R"({"arch":")" + f.arch + R"(","build":)" + QByteArray::number(f.build) + R"(,"length":)" +
        QByteArray::number(f.length) + R"(,"platform":")" + f.platform + R"(","sha256":")" + f.sha256 + R"(","url":")" +
        f.url + R"(","version":"2.0"})" + '\n';
}

// Members are public: the case table arranges each case on the fixture.
class SelfUpdateTest : public ::testing::Test, public test::ServicesRig
{
public:
    SelfUpdateTest()
    {
        program = install.file(QStringLiteral("lumeno-zivadari"));
        QFile f(program);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kOldProgram);
        f.close();
        ::chmod(QFile::encodeName(program).constData(), 0755);
        server.route("/download/program", LoopbackHttpServer::Response {200, kNewProgram});
        keys = {signer.publicKey()};
        publish(defaultFeed());
    }

    FeedFields defaultFeed() const
    {
        FeedFields f;
        f.url = server.url("/download/program").toEncoded();
        return f;
    }
    void publish(const FeedFields& fields, const test::TestSigner* by = nullptr)
    {
        publishBytes(feedJson(fields), (by ? by : &signer)->sign(feedJson(fields)));
    }
    void publishBytes(const QByteArray& feed, const QByteArray& signature)
    {
        server.route("/updates/zivadari-linux-feed.json", LoopbackHttpServer::Response {200, feed});
        server.route("/updates/zivadari-linux-feed.json.sig",
                     LoopbackHttpServer::Response {200, signature.toBase64() + '\n'});
    }
    SelfUpdate& updater()
    {
        if (!self)
            self = std::make_unique<SelfUpdate>(SelfUpdate::Deps {transport, alerts, panel},
                                                SelfUpdate::Ports {[this](const QString& p, const QStringList& args) {
                                                                       launched.push_back({p, args});
                                                                       return launchWorks;
                                                                   },
                                                                   [this] { ++quits; }},
                                                SelfUpdate::Config {program, keys, {QStringLiteral("--updated")}},
                                                environment());
        return *self;
    }
    static UpdateManifest manifest()
    {
        UpdateManifest m;
        m.version = QStringLiteral("2.0");
        m.build = 101;
        m.download = QUrl(QStringLiteral("https://zivadari.example/download"));
        m.file = QUrl(QStringLiteral("https://zivadari.example/files/zivadari-2.0.tar.gz"));
        return m;
    }
    // Runs an installation until it waits to restart or its failure alert is open.
    void run()
    {
        updater().start(manifest());
        ASSERT_TRUE(waitUntil(
            [&] { return updater().progress().phase().kind == Kind::WaitingToQuit || alerts.openCount() > 0; }));
    }
    QStringList folderEntries() const
    {
        return QDir(install.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    void expectUntouchedAndFallback()
    {
        EXPECT_TRUE(readFile(program) == kOldProgram);
        EXPECT_EQ(folderEntries(), QStringList {QStringLiteral("lumeno-zivadari")});
        ASSERT_EQ(alerts.openCount(), 1);
        EXPECT_EQ(alerts.shown.back(), UpdateAlert::installFailed(QStringLiteral("127.0.0.1")));
        EXPECT_FALSE(panel.isOpen);
    }

    test::TempDir install;
    QString program;
    test::TestSigner signer;
    QList<QByteArray> keys;
    test::FakeUpdateAlerts alerts;
    test::FakeSelfUpdatePanel panel;
    bool launchWorks = true;
    std::vector<std::pair<QString, QStringList>> launched;
    int quits = 0;
    std::unique_ptr<SelfUpdate> self;
};

TEST_F(SelfUpdateTest, GoodSignedUpdateReplacesTheProgramAndWaitsToRestart)
{
    std::vector<SelfUpdateProgress::Phase> phases;
    QObject::connect(&updater().progress(), &SelfUpdateProgress::phaseChanged,
                     [&] { phases.push_back(updater().progress().phase()); });
    run();
    EXPECT_EQ(alerts.openCount(), 0);
    EXPECT_TRUE(panel.isOpen);
    EXPECT_EQ(panel.opened, 1);
    EXPECT_TRUE(readFile(program) == kNewProgram);
    EXPECT_EQ(QFileInfo(program).permissions() & QFile::ExeOwner, QFile::ExeOwner);
    // The old program is kept until the new one has started; nothing else is left.
    const InstallLocation location(program);
    EXPECT_TRUE(readFile(location.previousPath()) == kOldProgram);
    EXPECT_EQ(folderEntries().size(), 2);
    EXPECT_EQ(updater().progress().statusText(),
              u"Lumeno Zivadari needs to quit to finish. Then click Restart Zivadari.");
    ASSERT_GE(phases.size(), 3);
    EXPECT_EQ(phases[0].kind, Kind::Downloading);
    EXPECT_FALSE(phases[0].fraction);
    EXPECT_EQ(phases[phases.size() - 2].kind, Kind::Installing);
    EXPECT_EQ(phases.back().kind, Kind::WaitingToQuit);
    for (const auto& p : phases) {
        if (p.fraction) {
            EXPECT_LE(*p.fraction, 1.0);
        }
    }

    updater().restart();
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched[0].first, QFileInfo(program).absoluteFilePath());
    EXPECT_EQ(launched[0].second, QStringList {QStringLiteral("--updated")});
    EXPECT_EQ(quits, 1);

    // The new program, once running, clears what the update left.
    location.removeLeftovers();
    EXPECT_EQ(folderEntries(), QStringList {QStringLiteral("lumeno-zivadari")});
}

TEST_F(SelfUpdateTest, NewProgramThatWillNotStartIsReplacedByTheOldOne)
{
    launchWorks = false;
    run();
    ASSERT_EQ(alerts.openCount(), 0);
    updater().restart();
    EXPECT_EQ(quits, 0);
    expectUntouchedAndFallback();
}

TEST_F(SelfUpdateTest, EveryUntrustedOrWrongUpdateEndsInTheFallbackWithNothingChanged)
{
    const test::TestSigner stranger;
    const struct
    {
        const char* name;
        std::function<void(SelfUpdateTest&)> arrange;
    } cases[] = {
        {"bad signature",
         [](SelfUpdateTest& t) { t.publishBytes(feedJson(t.defaultFeed()), t.signer.sign("something else")); }},
        {"signature of the feed without its last byte",
         [](SelfUpdateTest& t) {
             const QByteArray feed = feedJson(t.defaultFeed());
             t.publishBytes(feed, t.signer.sign(feed.chopped(1)));
         }},
        {"another key", [&stranger](SelfUpdateTest& t) { t.publish(t.defaultFeed(), &stranger); }},
        {"garbled signature", [](SelfUpdateTest& t) { t.publishBytes(feedJson(t.defaultFeed()), "%%%"); }},
        {"wrong digest",
         [](SelfUpdateTest& t) {
             FeedFields f = t.defaultFeed();
             f.sha256 = QCryptographicHash::hash("other", QCryptographicHash::Sha256).toHex();
             t.publish(f);
         }},
        {"longer download",
         [](SelfUpdateTest& t) {
             t.server.route("/download/program", LoopbackHttpServer::Response {200, kNewProgram + "tail"});
         }},
        {"shorter download",
         [](SelfUpdateTest& t) {
             t.server.route("/download/program", LoopbackHttpServer::Response {200, kNewProgram.chopped(1)});
         }},
        {"older build",
         [](SelfUpdateTest& t) {
             FeedFields f = t.defaultFeed();
             f.build = 99;
             t.publish(f);
         }},
        {"same build",
         [](SelfUpdateTest& t) {
             FeedFields f = t.defaultFeed();
             f.build = 100;
             t.publish(f);
         }},
        {"other platform",
         [](SelfUpdateTest& t) {
             FeedFields f = t.defaultFeed();
             f.platform = "mac";
             t.publish(f);
         }},
        {"other processor",
         [](SelfUpdateTest& t) {
             FeedFields f = t.defaultFeed();
             f.arch = "sparc";
             t.publish(f);
         }},
        {"http address",
         [](SelfUpdateTest& t) {
             FeedFields f = t.defaultFeed();
             f.url = "http://downloads.zivadari.example/program";
             t.publish(f);
         }},
        {"redirect to http",
         [](SelfUpdateTest& t) {
             t.server.route("/download/program",
                            LoopbackHttpServer::Response {302, {}, {{"Location", "http://example.com/program"}}});
         }},
        {"download refused",
         [](SelfUpdateTest& t) {
             t.server.route("/download/program", {404, "gone"});
         }},
        {"no feed",
         [](SelfUpdateTest& t) {
             t.server.route("/updates/zivadari-linux-feed.json", {404, {}});
         }},
        {"no keys built in", [](SelfUpdateTest& t) { t.keys.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SelfUpdateTest& t = *this;
        t.self.reset();
        t.alerts = test::FakeUpdateAlerts();
        t.server.route("/download/program", LoopbackHttpServer::Response {200, kNewProgram});
        t.keys = {t.signer.publicKey()};
        t.publish(t.defaultFeed());
        c.arrange(t);
        run();
        expectUntouchedAndFallback();
    }
}

TEST_F(SelfUpdateTest, FallbackAlertOffersTheManualDownload)
{
    keys.clear();
    updater().start(manifest());
    ASSERT_EQ(alerts.openCount(), 1);
    EXPECT_EQ(alerts.shown.back().buttons,
              (QList<UpdateAlert::Button> {UpdateAlert::Button::Download, UpdateAlert::Button::Cancel}));
    alerts.answer(UpdateAlert::Button::Cancel);
    EXPECT_TRUE(opened.empty());
    updater().start(manifest());
    alerts.answer(UpdateAlert::Button::Download);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.back(), manifest().file);
}

TEST_F(SelfUpdateTest, ProgramThatIsNotTheUsersOwnGetsTheFallback)
{
    const QByteArray folder = QFile::encodeName(install.path());
    // Root may write anything, so a program of another user stands for one this user may not change.
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(QFile::encodeName(program).constData(), 65534, 65534), 0);
    else
        ::chmod(folder.constData(), 0555);
    run();
    ::chmod(folder.constData(), 0700);
    expectUntouchedAndFallback();
    EXPECT_EQ(server.count("/updates/zivadari-linux-feed.json"), 0);
}

TEST_F(SelfUpdateTest, CancelledDownloadLeavesNothingBehind)
{
    server.route("/download/program", LoopbackHttpServer::Response::partial(kNewProgram, 30'000));
    updater().start(manifest());
    ASSERT_TRUE(waitUntil([&] { return updater().progress().phase().fraction.value_or(0) > 0; }));
    EXPECT_EQ(updater().progress().phase().kind, Kind::Downloading);
    EXPECT_EQ(updater().progress().statusText(), u"Downloading…");
    EXPECT_GT(folderEntries().size(), 1);
    updater().cancel();
    EXPECT_FALSE(panel.isOpen);
    waitUntil([] { return false; }, 30);
    EXPECT_EQ(alerts.openCount(), 0);
    EXPECT_TRUE(readFile(program) == kOldProgram);
    EXPECT_EQ(folderEntries(), QStringList {QStringLiteral("lumeno-zivadari")});
}

TEST_F(SelfUpdateTest, CancelWhilePreparingClosesThePanelWithoutAnAlert)
{
    server.route("/updates/zivadari-linux-feed.json", LoopbackHttpServer::Response::held());
    updater().start(manifest());
    EXPECT_TRUE(panel.isOpen);
    EXPECT_EQ(updater().progress().statusText(), u"Getting ready…");
    ASSERT_TRUE(waitUntil([&] { return server.count("/updates/zivadari-linux-feed.json") == 1; }));
    updater().cancel();
    EXPECT_FALSE(panel.isOpen);
    clock.advance(60);
    EXPECT_EQ(alerts.openCount(), 0);
    EXPECT_EQ(folderEntries(), QStringList {QStringLiteral("lumeno-zivadari")});
}

TEST_F(SelfUpdateTest, SecondStartWhileRunningOnlyRaisesThePanel)
{
    server.route("/download/program", LoopbackHttpServer::Response::partial(kNewProgram, 10));
    updater().start(manifest());
    ASSERT_TRUE(panel.isOpen);
    UpdateManifest other = manifest();
    other.file.reset();
    updater().start(other);
    EXPECT_EQ(panel.raised, 1);
    EXPECT_EQ(updater().fallback(), other.download);
    ASSERT_TRUE(waitUntil([&] { return server.count("/download/program") == 1; }));
    EXPECT_EQ(server.count("/updates/zivadari-linux-feed.json"), 1);
    updater().cancel();
}

TEST(InstallLocation, PackageManagedPlaces)
{
    const struct
    {
        const char* path;
        bool managed;
    } cases[] = {
        {"/usr/bin/lumeno-zivadari", true},
        {"/usr/local/bin/lumeno-zivadari", false},
        {"/home/ana/.local/bin/lumeno-zivadari", false},
        {"/snap/lumeno/1/bin/x", true},
        {"/nix/store/abc-lumeno/bin/x", true},
        {"/opt/lumeno/lumeno-zivadari", false},
        {"/bin/lumeno-zivadari", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(InstallLocation::isPackageManaged(QString::fromLatin1(c.path)), c.managed);
    }
}

TEST(InstallLocation, LinkToTheProgramIsFollowed)
{
    test::TempDir dir;
    QFile real(dir.file(QStringLiteral("real")));
    ASSERT_TRUE(real.open(QIODevice::WriteOnly));
    real.close();
    ASSERT_TRUE(QFile::link(real.fileName(), dir.file(QStringLiteral("link"))));
    const InstallLocation location(dir.file(QStringLiteral("link")));
    EXPECT_EQ(location.programPath(), QFileInfo(real.fileName()).canonicalFilePath());
}

TEST(UpdateFeed, KeysFromTheBuildSetting)
{
    const QByteArray key(32, 'k');
    EXPECT_EQ(UpdateFeed::parseKeys(
                  QString::fromLatin1(key.toBase64() + " , " + QByteArray(31, 'x').toBase64() + ",not base64!,")),
              QList<QByteArray> {key});
    EXPECT_TRUE(UpdateFeed::parseKeys(QString()).isEmpty());
}

} // namespace
} // namespace zv
