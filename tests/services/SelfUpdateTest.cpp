#include "services/SelfUpdate.h"
#include "ServicesRig.h"
#include "TestSigner.h"
#include "support/FakeUpdateAlerts.h"
#include "support/ProgramFiles.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace zv {
namespace {

using test::LoopbackHttpServer;
using test::processRuns;
using test::readFile;
using test::waitUntil;
using Kind = SelfUpdateProgress::Phase::Kind;

const QByteArray kTarget = "testos-1-x86_64";
const QByteArray kOldProgram = "#!/bin/sh\necho old build\n";
const QByteArray kNewProgram = QByteArray("#!/bin/sh\necho new build\n") + QByteArray(70'000, '#');

struct FeedFields
{
    qint64 build = 101;
    QByteArray url;
    qint64 length = kNewProgram.size();
    QByteArray sha256 = QCryptographicHash::hash(kNewProgram, QCryptographicHash::Sha256).toHex();
    QByteArray platform = "linux";
    QByteArray arch = QSysInfo::buildCpuArchitecture().toLatin1();
    // A week after the manual clock's start; none when 0.
    qint64 expires = 1'700'000'000 + 7 * 86'400;
    // None when empty.
    QByteArray target = kTarget;
};

QByteArray feedJson(const FeedFields& f)
{
    const QByteArray expires = f.expires ? R"(,"expires":)" + QByteArray::number(f.expires) : QByteArray();
    const QByteArray target = f.target.isEmpty() ? QByteArray() : R"(,"target":")" + f.target + '"';
    return R"({"arch":")" + f.arch + R"(","build":)" + QByteArray::number(f.build) + expires + R"(,"length":)" +
        QByteArray::number(f.length) + R"(,"platform":")" + f.platform + R"(","sha256":")" + f.sha256 + '"' + target +
        R"(,"url":")" + f.url + R"(","version":"2.0"})" + '\n';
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
            self = std::make_unique<SelfUpdate>(
                SelfUpdate::Deps {transport, clock, clock, alerts, panel},
                SelfUpdate::Ports {[this](const QString& p, const QStringList& args) { return launch(p, args); },
                                   [this](qint64 pid) {
                                       stopped.push_back(pid);
                                       if (startForReal)
                                           ::kill(pid_t(pid), SIGKILL);
                                   },
                                   [this] { ++quits; }},
                SelfUpdate::Config {program, keys, {QStringLiteral("--updated")}, target}, environment());
        return *self;
    }
    static UpdateManifest manifest()
    {
        UpdateManifest m;
        m.version = QStringLiteral("2.0");
        m.build = 101;
        m.download = QUrl(QStringLiteral("https://127.0.0.1/download"));
        m.file = QUrl(QStringLiteral("https://127.0.0.1/files/zivadari-2.0.tar.gz"));
        return m;
    }
    // Runs an installation until it waits to restart or its failure alert is open.
    void run()
    {
        updater().start(manifest());
        ASSERT_TRUE(waitUntil(
            [&] { return updater().progress().phase().kind == Kind::WaitingToQuit || alerts.openCount() > 0; }, 10000));
    }
    std::optional<qint64> launch(const QString& path, const QStringList& arguments)
    {
        launched.push_back({path, arguments});
        qint64 pid = 4242;
        if (startForReal && !QProcess::startDetached(path, arguments, {}, &pid))
            return std::nullopt;
        return launchWorks ? std::optional(pid) : std::nullopt;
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
    QString target = QString::fromLatin1(kTarget);
    bool launchWorks = true;
    // Start the staged program as the desktop does, and end it for real when it is stopped.
    bool startForReal = false;
    std::vector<std::pair<QString, QStringList>> launched;
    std::vector<qint64> stopped;
    int quits = 0;
    std::unique_ptr<SelfUpdate> self;
};

TEST_F(SelfUpdateTest, GoodSignedUpdateReplacesTheProgramAndWaitsToRestart)
{
    // A link planted under a staging folder's name beside the program, leading to the user's documents.
    test::TempDir documents;
    const QString document = documents.file(QStringLiteral("letter.txt"));
    {
        QFile f(document);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    const QString planted = QStringLiteral(".lumeno-zivadari-update-planted");
    ASSERT_TRUE(QFile::link(documents.path(), install.file(planted)));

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
    EXPECT_EQ(folderEntries().size(), 3);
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
    // Started is not yet running: the old instance stays until the new program reports that it runs.
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(updater().progress().phase().kind, Kind::Installing);
    updater().newProgramReady();
    EXPECT_EQ(quits, 1);
    clock.advance(SelfUpdate::readyTimeout);
    EXPECT_EQ(alerts.openCount(), 0);
    EXPECT_TRUE(stopped.empty());

    // The new program, once running, clears what the update left, and only that.
    location.removeLeftovers();
    EXPECT_EQ(folderEntries(), (QStringList {planted, QStringLiteral("lumeno-zivadari")}));
    EXPECT_TRUE(readFile(document) == "keep");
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

// A signed build may still not run here (it needs other libraries): the new program must report that it runs
// before the old one goes, else the old program is put back and keeps running.
TEST_F(SelfUpdateTest, NewProgramThatNeverReportsThatItRunsIsReplacedByTheOldOne)
{
    startForReal = true;
    const struct
    {
        const char* name;
        QByteArray program;
    } cases[] = {
        {"exits at once", QByteArray("#!/bin/sh\nexit 127\n") + QByteArray(100, '#')},
        {"hangs", QByteArray("#!/bin/sh\nexec sleep 600\n") + QByteArray(100, '#')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        self.reset();
        alerts = test::FakeUpdateAlerts();
        stopped.clear();
        server.route("/download/program", LoopbackHttpServer::Response {200, c.program});
        FeedFields f = defaultFeed();
        f.length = c.program.size();
        f.sha256 = QCryptographicHash::hash(c.program, QCryptographicHash::Sha256).toHex();
        publish(f);
        run();
        ASSERT_EQ(alerts.openCount(), 0);
        updater().restart();
        ASSERT_EQ(stopped.size(), 0u);
        EXPECT_EQ(updater().progress().phase().kind, Kind::Installing);
        clock.advance(SelfUpdate::readyTimeout);
        EXPECT_EQ(quits, 0);
        ASSERT_EQ(stopped.size(), 1u);
        const qint64 pid = stopped.front();
        EXPECT_TRUE(waitUntil([pid] { return !processRuns(pid); }, 10000));
        expectUntouchedAndFallback();
    }
}

// A case that publishes the default feed with `change` made to it.
std::function<void(SelfUpdateTest&)> feedWith(std::function<void(FeedFields&)> change)
{
    return [change](SelfUpdateTest& t) {
        FeedFields f = t.defaultFeed();
        change(f);
        t.publish(f);
    };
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
        {"wrong digest", feedWith([](FeedFields& f) {
             f.sha256 = QCryptographicHash::hash("other", QCryptographicHash::Sha256).toHex();
         })},
        {"longer download",
         [](SelfUpdateTest& t) {
             t.server.route("/download/program", LoopbackHttpServer::Response {200, kNewProgram + "tail"});
         }},
        {"shorter download",
         [](SelfUpdateTest& t) {
             t.server.route("/download/program", LoopbackHttpServer::Response {200, kNewProgram.chopped(1)});
         }},
        {"older build", feedWith([](FeedFields& f) { f.build = 99; })},
        {"same build", feedWith([](FeedFields& f) { f.build = 100; })},
        {"expired feed", feedWith([](FeedFields& f) { f.expires = 1'700'000'000 - 1; })},
        {"feed without an expiry", feedWith([](FeedFields& f) { f.expires = 0; })},
        {"feed of another build than the manifest announced", feedWith([](FeedFields& f) { f.build = 102; })},
        {"feed for another target", feedWith([](FeedFields& f) { f.target = "otheros-2-x86_64"; })},
        {"feed without a target", feedWith([](FeedFields& f) { f.target.clear(); })},
        {"other platform", feedWith([](FeedFields& f) { f.platform = "mac"; })},
        {"other processor", feedWith([](FeedFields& f) { f.arch = "sparc"; })},
        {"http address", feedWith([](FeedFields& f) { f.url = "http://downloads.zivadari.example/program"; })},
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

TEST_F(SelfUpdateTest, ProgramThatIsNotTheUsersOwnOrInAFolderOthersMayWriteGetsTheFallback)
{
    const QByteArray folder = QFile::encodeName(install.path());
    const struct
    {
        const char* name;
        std::function<void(SelfUpdateTest&)> arrange;
    } cases[] = {
        {"not the user's",
         [&folder](SelfUpdateTest& t) {
             // Root may write anything, so a program of another user stands for one this user may not change.
             if (::geteuid() == 0)
                 ASSERT_EQ(::chown(QFile::encodeName(t.program).constData(), 65534, 65534), 0);
             else
                 ::chmod(folder.constData(), 0555);
         }},
        {"folder others may write", [&folder](SelfUpdateTest&) { ::chmod(folder.constData(), 0777); }},
        {"folder its group may write", [&folder](SelfUpdateTest&) { ::chmod(folder.constData(), 0770); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        self.reset();
        alerts = test::FakeUpdateAlerts();
        c.arrange(*this);
        run();
        ::chmod(folder.constData(), 0700);
        ::chown(QFile::encodeName(program).constData(), ::geteuid(), ::getegid());
        expectUntouchedAndFallback();
        EXPECT_EQ(server.count("/updates/zivadari-linux-feed.json"), 0);
    }
}

TEST_F(SelfUpdateTest, CancelledDownloadLeavesNothingBehind)
{
    server.route("/download/program", LoopbackHttpServer::Response::partial(kNewProgram, 30'000));
    updater().start(manifest());
    ASSERT_TRUE(waitUntil([&] { return updater().progress().phase().fraction.value_or(0) > 0; }, 10000));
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

TEST_F(SelfUpdateTest, ServerThatLetsAByteThroughNowAndThenCannotHoldTheDownloadOpen)
{
    server.route("/download/program", LoopbackHttpServer::Response::partial(kNewProgram, 10));
    updater().start(manifest());
    ASSERT_TRUE(waitUntil([&] { return updater().progress().phase().fraction.value_or(0) > 0; }, 10000));
    // Every wait for more bytes ends well within its own time-out; only the whole download's limit can end it.
    double waited = 0;
    for (qint64 sent = 10; waited < SelfUpdate::downloadLimit && alerts.openCount() == 0; sent += 10) {
        clock.advance(SelfUpdate::downloadTimeout / 2);
        waited += SelfUpdate::downloadTimeout / 2;
        server.sendMore(10);
        const double fraction = double(sent + 10) / double(kNewProgram.size());
        ASSERT_TRUE(waitUntil(
            [&] { return alerts.openCount() > 0 || updater().progress().phase().fraction.value_or(0) >= fraction; },
            10000));
    }
    EXPECT_EQ(waited, SelfUpdate::downloadLimit);
    expectUntouchedAndFallback();
}

TEST_F(SelfUpdateTest, OnlyABuildWithKeysInAFolderOfTheUsersOwnInstallsInPlace)
{
    const QByteArray folder = QFile::encodeName(install.path());
    const struct
    {
        const char* name;
        bool withKeys;
        const char* target;
        mode_t folderMode;
        UpdateRoute route;
    } cases[] = {
        {"keys, own folder", true, kTarget.constData(), 0700, UpdateRoute::InPlace},
        {"no keys", false, kTarget.constData(), 0700, UpdateRoute::ManualDownload},
        {"no target", true, "", 0700, UpdateRoute::ManualDownload},
        {"folder others may write", true, kTarget.constData(), 0777, UpdateRoute::ManualDownload},
        // A folder the user may not change stands for a system's package (root may change anything).
        {"folder the user may not change", true, kTarget.constData(), 0555,
         ::geteuid() == 0 ? UpdateRoute::InPlace : UpdateRoute::SystemPackages},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        self.reset();
        keys = c.withKeys ? QList<QByteArray> {signer.publicKey()} : QList<QByteArray> {};
        target = QString::fromLatin1(c.target);
        ::chmod(folder.constData(), c.folderMode);
        const UpdateRoute route = updater().route();
        ::chmod(folder.constData(), 0700);
        EXPECT_EQ(route, c.route);
    }
}

TEST_F(SelfUpdateTest, CancelWhilePreparingClosesThePanelWithoutAnAlert)
{
    server.route("/updates/zivadari-linux-feed.json", LoopbackHttpServer::Response::held());
    updater().start(manifest());
    EXPECT_TRUE(panel.isOpen);
    EXPECT_EQ(updater().progress().statusText(), u"Getting ready…");
    ASSERT_TRUE(waitUntil([&] { return server.count("/updates/zivadari-linux-feed.json") == 1; }, 10000));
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
    ASSERT_TRUE(waitUntil([&] { return server.count("/download/program") == 1; }, 10000));
    EXPECT_EQ(server.count("/updates/zivadari-linux-feed.json"), 1);
    updater().cancel();
}

// What a start-up clean-up finds beside the program: a link planted under a staging folder's name must not lead
// it into another folder, and inside a real staging folder a link is removed, never what it names.
class LeftoversTest : public ::testing::Test
{
public:
    LeftoversTest()
    {
        program = install.file(QStringLiteral("lumeno-zivadari"));
        write(program);
        ::chmod(QFile::encodeName(program).constData(), 0755);
        EXPECT_TRUE(QDir(elsewhere.path()).mkdir(QStringLiteral("docs")));
        write(elsewhere.file(QStringLiteral("docs/a.txt")));
        write(elsewhere.file(QStringLiteral("docs/b.txt")));
        write(elsewhere.file(QStringLiteral("notes.txt")));
    }
    static void write(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    QString staged(const QString& name) const
    {
        return install.file(QStringLiteral(".lumeno-zivadari-update-") + name);
    }
    bool outsideIntact() const
    {
        for (const char* name : {"docs/a.txt", "docs/b.txt", "notes.txt"}) {
            if (readFile(elsewhere.file(QLatin1String(name))) != "keep")
                return false;
        }
        return true;
    }

    test::TempDir install;
    test::TempDir elsewhere;
    QString program;
};

TEST_F(LeftoversTest, PlantedLinksLeadNowhereAndOnlyOurOwnFoldersGo)
{
    ASSERT_TRUE(QFile::link(elsewhere.file(QStringLiteral("docs")), staged(QStringLiteral("folderlink"))));
    ASSERT_TRUE(QFile::link(elsewhere.file(QStringLiteral("notes.txt")), staged(QStringLiteral("filelink"))));
    const InstallLocation location(program);
    // A download stopped half way: the staging folder with its partial program, and links planted inside it.
    const QString ours = location.makeStagingFolder();
    ASSERT_FALSE(ours.isEmpty());
    write(QDir(ours).filePath(QStringLiteral("program")));
    ASSERT_TRUE(QFile::link(elsewhere.file(QStringLiteral("docs")), QDir(ours).filePath(QStringLiteral("in"))));
    ASSERT_TRUE(QDir(ours).mkdir(QStringLiteral("deeper")));
    ASSERT_TRUE(
        QFile::link(elsewhere.file(QStringLiteral("notes.txt")), QDir(ours).filePath(QStringLiteral("deeper/n"))));
    // A folder of the same name that the installer did not make (its mode is not 0700) is not ours to remove.
    ASSERT_TRUE(QDir(install.path()).mkdir(QFileInfo(staged(QStringLiteral("shared"))).fileName()));
    ::chmod(QFile::encodeName(staged(QStringLiteral("shared"))).constData(), 0755);

    location.removeLeftovers();

    EXPECT_TRUE(outsideIntact());
    EXPECT_FALSE(QFileInfo::exists(ours));
    EXPECT_TRUE(QFileInfo(staged(QStringLiteral("shared"))).isDir());
    EXPECT_TRUE(QFileInfo(staged(QStringLiteral("folderlink"))).isSymLink());
    EXPECT_TRUE(readFile(program) == "keep");
}

TEST_F(LeftoversTest, NothingIsRemovedBesideAProgramInAFolderOthersMayWrite)
{
    const InstallLocation location(program);
    const QString ours = location.makeStagingFolder();
    ASSERT_FALSE(ours.isEmpty());
    ::chmod(QFile::encodeName(install.path()).constData(), 0777);
    location.removeLeftovers();
    ::chmod(QFile::encodeName(install.path()).constData(), 0700);
    EXPECT_TRUE(QFileInfo(ours).isDir());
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

TEST(InstallLocation, AProgramItsDebianPackageListsIsPackageManagedWhereverItLies)
{
    test::TempDir info;
    const QString program = QStringLiteral("/home/ana/.local/bin/lumeno-zivadari");
    EXPECT_FALSE(InstallLocation::isInstalledByPackage(program, info.path())) << "no package installed";
    const struct
    {
        const char* list;
        const char* content;
        bool managed;
    } cases[] = {
        {"lumeno-zivadari.list", "/.\n/home\n/home/ana/.local/bin/lumeno-zivadari\n/home/ana/.local/share\n", true},
        {"lumeno-zivadari:amd64.list", "/home/ana/.local/bin/lumeno-zivadari", true},
        {"lumeno-zivadari.list", "/usr/bin/lumeno-zivadari\n/home/ana/.local/bin/lumeno-zivadari.previous\n", false},
        {"mousepad.list", "/home/ana/.local/bin/lumeno-zivadari\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        test::TempDir dir;
        QFile list(dir.file(QString::fromLatin1(c.list)));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write(c.content);
        list.close();
        EXPECT_EQ(InstallLocation::isInstalledByPackage(program, dir.path()), c.managed);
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
