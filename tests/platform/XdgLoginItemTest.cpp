#include "platform/xdg/XdgLoginItem.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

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
