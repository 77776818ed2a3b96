#include "platform/xdg/XdgLoginItem.h"
#include "support/TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zv;

TEST(XdgLoginItem, ExecValueQuotesEveryPath)
{
    struct Case
    {
        QString program;
        QString exec;
    } cases[] = {
        {QStringLiteral("/usr/bin/lumeno-zivadari"), QStringLiteral("\"/usr/bin/lumeno-zivadari\"")},
        {QStringLiteral("/home/a b/app"), QStringLiteral("\"/home/a b/app\"")},
        {QStringLiteral("/x/100%/app"), QStringLiteral("\"/x/100%%/app\"")},
        {QStringLiteral("/x/$HOME/`id`/\"q\""), QStringLiteral("\"/x/\\\\$HOME/\\\\`id\\\\`/\\\\\"q\\\\\"\"")},
        {QStringLiteral("/x\\y"), QStringLiteral("\"/x\\\\\\\\y\"")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XdgLoginItem::execValue(c.program), c.exec) << c.program.toStdString();
}

TEST(XdgLoginItem, EnableWritesAnAutostartEntryAndDisableRemovesIt)
{
    test::TempDir dir;
    XdgLoginItem item(dir.file(QStringLiteral("autostart")), QStringLiteral("/opt/lz/lumeno-zivadari"));
    EXPECT_FALSE(item.isEnabled());
    EXPECT_TRUE(item.setEnabled(true).ok());
    EXPECT_TRUE(item.isEnabled());
    QFile entry(item.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray content = entry.readAll();
    EXPECT_TRUE(content.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(content.contains("\nExec=\"/opt/lz/lumeno-zivadari\"\n"));
    // The icon the installation puts in the icon theme, for the desktop's list of programs started at login.
    EXPECT_TRUE(content.contains("\nIcon=lumeno-zivadari\n"));
    entry.close();

    EXPECT_TRUE(item.setEnabled(false).ok());
    EXPECT_FALSE(item.isEnabled());
    EXPECT_TRUE(item.setEnabled(false).ok()); // nothing to remove is no error
}

TEST(XdgLoginItem, AnEntrySwitchedOffByTheDesktopCountsAsOff)
{
    test::TempDir dir;
    XdgLoginItem item(dir.path(), QStringLiteral("/app"));
    ASSERT_TRUE(item.setEnabled(true).ok());
    QFile entry(item.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::Append));
    entry.write("Hidden=true\n");
    entry.close();
    EXPECT_FALSE(item.isEnabled());
}

TEST(XdgLoginItem, ReadsTheSwitchesOfTheDesktopEntryGroupOnly)
{
    struct Case
    {
        const char* name;
        const char* added;
        bool enabled;
    } cases[] = {
        {"nothing added", "", true},
        {"hidden", "Hidden=true\n", false},
        {"hidden with blanks", "Hidden = true\r\n", false},
        {"not hidden", "Hidden=false\n", true},
        {"switched off by GNOME", "X-GNOME-Autostart-enabled = false\n", false},
        {"a comment", "#Hidden=true\n", true},
        {"another group", "[Desktop Action quit]\nHidden=true\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        XdgLoginItem item(dir.path(), QStringLiteral("/app"));
        ASSERT_TRUE(item.setEnabled(true).ok());
        QFile entry(item.entryPath());
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
        QByteArray content = entry.readAll();
        entry.close();
        // Without the generated GNOME switch, so that each case alone decides.
        content.replace("X-GNOME-Autostart-enabled=true\n", "");
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
        entry.write(content + c.added);
        entry.close();
        EXPECT_EQ(item.isEnabled(), c.enabled);
    }
}

TEST(XdgLoginItem, FailureIsReported)
{
    test::TempDir dir;
    QFile blocker(dir.file(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    XdgLoginItem item(blocker.fileName(), QStringLiteral("/app"));
    const Result<void> done = item.setEnabled(true);
    ASSERT_FALSE(done.ok());
    EXPECT_FALSE(done.error().isEmpty());
    EXPECT_FALSE(item.isEnabled());
}

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ino_t inode(const QString& path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

TEST(XdgLoginItem, AnEntryOfAnotherCopyIsPointedAtThisProgramKeepingTheRest)
{
    test::TempDir dir;
    XdgLoginItem build(dir.path(), QStringLiteral("/home/u/clone/build/release/lumeno-zivadari"));
    ASSERT_TRUE(build.setEnabled(true).ok());
    // Switched off by the desktop and given a key of the user's: both stay.
    write(build.entryPath(), readAll(build.entryPath()) + "Hidden=true\nX-Mine=kept\n[Desktop Action x]\nExec=other\n");

    XdgLoginItem installed(dir.path(), QStringLiteral("/home/u/.local/bin/lumeno-zivadari"));
    ASSERT_TRUE(installed.followProgram().ok());
    const QByteArray after = readAll(installed.entryPath());
    EXPECT_TRUE(after.contains("\nExec=\"/home/u/.local/bin/lumeno-zivadari\"\n")) << after.toStdString();
    EXPECT_FALSE(after.contains("build/release"));
    EXPECT_TRUE(after.contains("\nHidden=true\nX-Mine=kept\n"));
    EXPECT_TRUE(after.endsWith("[Desktop Action x]\nExec=other\n"));
    EXPECT_FALSE(installed.isEnabled());
}

TEST(XdgLoginItem, FollowingWritesNothingWithoutAnEntryOrWhenItAlreadyPointsHere)
{
    test::TempDir dir;
    XdgLoginItem item(dir.file(QStringLiteral("autostart")), QStringLiteral("/usr/bin/lumeno-zivadari"));
    ASSERT_TRUE(item.followProgram().ok());
    EXPECT_FALSE(QFile::exists(item.entryPath())); // "Open at login" stays off

    ASSERT_TRUE(item.setEnabled(true).ok());
    const QByteArray before = readAll(item.entryPath());
    const ino_t written = inode(item.entryPath());
    ASSERT_TRUE(item.followProgram().ok());
    EXPECT_EQ(readAll(item.entryPath()), before);
    EXPECT_EQ(inode(item.entryPath()), written); // not even written again
}

TEST(XdgLoginItem, AProgramBesideACMakeCacheRunsFromABuildTree)
{
    test::TempDir dir;
    const QString program = dir.file(QStringLiteral("lumeno-zivadari"));
    write(program, "");
    XdgLoginItem item(dir.file(QStringLiteral("autostart")), program);
    EXPECT_FALSE(item.startsBuildTree());
    write(dir.file(QStringLiteral("CMakeCache.txt")), "");
    EXPECT_TRUE(item.startsBuildTree());
    EXPECT_FALSE(XdgLoginItem::isInBuildTree(QStringLiteral("/usr/bin/lumeno-zivadari")));
}
