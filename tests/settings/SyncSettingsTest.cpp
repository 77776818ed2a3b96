#include "SettingsRig.h"

#include "preferences/SettingsSyncFile.h"
#include "settings/FolderPathLabel.h"
#include "settings/SyncSettingsGroup.h"
#include "support/Child.h"
#include "uikit/UXButton.h"
#include "uikit/UXLabel.h"
#include "uikit/UXRow.h"
#include "uikit/UXTheme.h"
#include "uikit/UXToggleRow.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;
using Choice = SettingsSync::ExistingSettingsChoice;

namespace {

class SyncSettingsTest : public ::testing::Test
{
protected:
    SyncSettingsSwitch& control() { return *rig.syncSwitch; }
    // Settings of this application already in `folder`, as another computer leaves them.
    void putSettingsIn(const QString& folder)
    {
        const QString path = SettingsSyncFile::path(folder, SettingsSync::applicationId);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"app": "zivadari", "format": 1, "modified": "2025-03-01T10:15:30Z", "settings": {}})");
    }
    // Turns the sync on with `folder` through the switch, as the user does.
    void turnOnWith(const QString& folder)
    {
        rig.dialogs.folders.push_back(folder);
        control().setIsOn(true);
        rig.laterTurns();
    }

    SettingsRig rig;
};

} // namespace

TEST_F(SyncSettingsTest, TurningOnAsksForAFolderAndShowsOffUntilOneIsTaken)
{
    ASSERT_FALSE(control().isOn());
    QSignalSpy onChanges(&control(), &SyncSettingsSwitch::isOnChanged);
    const QString folder = rig.makeFolder(QStringLiteral("Sync"));
    rig.dialogs.folders.push_back(folder);

    control().setIsOn(true);
    // The dialog waits for a later turn; meanwhile the switch shows the real state.
    EXPECT_TRUE(rig.dialogs.shown.empty());
    EXPECT_TRUE(control().isChoosing());
    EXPECT_FALSE(control().isOn());
    control().setIsOn(true); // a second click while choosing opens nothing more

    rig.laterTurns();
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.dialogs.shown[0].kind, QStringLiteral("folder"));
    EXPECT_EQ(rig.dialogs.shown[0].informativeText, QStringLiteral("Use This Folder"));
    EXPECT_EQ(rig.dialogs.shown[0].title, QStringLiteral("Choose a Folder for Settings"));
    EXPECT_EQ(rig.dialogs.shown[0].message,
              QStringLiteral(
                  "Choose a folder you keep in step, such as Nextcloud, Syncthing, Dropbox or a network share. The "
                  "settings go into its Lumeno Settings folder."));
    EXPECT_FALSE(control().isChoosing());
    EXPECT_TRUE(control().isOn());
    EXPECT_TRUE(rig.sync.isActive());
    EXPECT_EQ(rig.sync.folder(), folder);
    EXPECT_EQ(onChanges.count(), 1);
}

TEST_F(SyncSettingsTest, WhatEndsAChoiceAndHowTheSwitchEndsUp)
{
    struct Case
    {
        const char* name;
        bool folderChosen;
        bool settingsAlreadyThere;
        Choice answer;
        bool on;
        int questions;
    };
    const Case cases[] = {
        {"dialog cancelled", false, false, Choice::Cancel, false, 0},
        {"empty folder", true, false, Choice::Cancel, true, 0},
        {"question cancelled", true, true, Choice::Cancel, false, 1},
        {"folder's settings taken", true, true, Choice::UseFolderSettings, true, 1},
        {"this computer's settings taken", true, true, Choice::UseThisComputersSettings, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRig own;
        const QString folder = own.makeFolder(QStringLiteral("Sync"));
        if (c.settingsAlreadyThere) {
            const QString path = SettingsSyncFile::path(folder, SettingsSync::applicationId);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(R"({"app": "zivadari", "format": 1, "modified": "2025-03-01T10:15:30Z", "settings": {}})");
        }
        own.answer = c.answer;
        own.dialogs.folders.push_back(c.folderChosen ? std::optional<QString>(folder) : std::nullopt);
        own.syncSwitch->setIsOn(true);
        own.laterTurns();
        EXPECT_EQ(own.syncSwitch->isOn(), c.on);
        EXPECT_EQ(own.sync.isActive(), c.on);
        EXPECT_EQ(own.questions, c.questions);
        EXPECT_FALSE(own.syncSwitch->isChoosing());
    }
}

TEST_F(SyncSettingsTest, ChoosingAnotherFolderAndCancellingTheQuestionKeepsTheSyncAsItWas)
{
    const QString first = rig.makeFolder(QStringLiteral("First"));
    turnOnWith(first);
    ASSERT_TRUE(rig.sync.isActive());
    const QString second = rig.makeFolder(QStringLiteral("Second"));
    putSettingsIn(second);
    rig.answer = Choice::Cancel;
    rig.dialogs.folders.push_back(second);

    SyncSettingsGroup group(control(), rig.scheduler);
    child<UXButton>(group, "syncChooseFolder")->click();
    rig.laterTurns();

    EXPECT_EQ(rig.questions, 1);
    // The chooser opened at the current folder.
    EXPECT_EQ(rig.dialogs.shown.back().detail, first);
    EXPECT_TRUE(control().isOn());
    EXPECT_TRUE(rig.sync.isActive());
    EXPECT_EQ(rig.sync.folder(), first);
    EXPECT_EQ(child<FolderPathLabel>(group, "syncFolderPath")->toolTip(), first);
}

TEST_F(SyncSettingsTest, TurningOffStopsTheSyncAndHidesItsRows)
{
    turnOnWith(rig.makeFolder(QStringLiteral("Sync")));
    SyncSettingsGroup group(control(), rig.scheduler);
    group.show();
    auto* toggle = child<UXToggleRow>(group, "syncSwitchRow");
    const QWidget* folderRow = child(group, "syncFolderRow");
    const QWidget* statusRow = child(group, "syncStatusRow");
    EXPECT_TRUE(folderRow->isVisible());
    EXPECT_TRUE(statusRow->isVisible());

    toggle->toggle()->click();

    EXPECT_FALSE(control().isOn());
    EXPECT_FALSE(rig.sync.isActive());
    EXPECT_EQ(rig.defaults.boolValue(SettingsSync::enabledKey), false);
    EXPECT_EQ(rig.sync.status(), SettingsSync::Status::off());
    EXPECT_FALSE(folderRow->isVisible());
    EXPECT_FALSE(statusRow->isVisible());
    EXPECT_FALSE(toggle->isOn());
}

TEST_F(SyncSettingsTest, TheSwitchShowsOnlyAnActiveSync)
{
    // Turned on in the defaults, but with no folder to sync with.
    rig.defaults.set(SettingsSync::enabledKey, true);
    control().refresh();
    EXPECT_FALSE(control().isOn());
    SyncSettingsGroup group(control(), rig.scheduler);
    group.show();
    EXPECT_FALSE(child<UXToggleRow>(group, "syncSwitchRow")->isOn());
    EXPECT_FALSE(child<UXRow>(group, "syncFolderRow")->isVisible());
}

TEST_F(SyncSettingsTest, ClickingTheSwitchOnShowsOffWhileTheDialogIsOpen)
{
    SyncSettingsGroup group(control(), rig.scheduler);
    group.show();
    auto* toggle = child<UXToggleRow>(group, "syncSwitchRow");
    toggle->toggle()->click();
    EXPECT_TRUE(control().isChoosing());
    EXPECT_FALSE(toggle->isOn());
    rig.laterTurns(); // cancelled: nothing queued
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(rig.sync.isActive());
}

TEST_F(SyncSettingsTest, StatusLineByStatus)
{
    struct Case
    {
        const char* name;
        SettingsSync::Status status;
        QString text;
        bool red;
    };
    const Date now = rig.scheduler.now();
    const Case cases[] = {
        {"off", SettingsSync::Status::off(), QString(), false},
        {"synced", SettingsSync::Status::synced(now.plus(-120)), QStringLiteral("Last synced 2 minutes ago"), false},
        {"waiting", SettingsSync::Status::waitingForFolder(), QStringLiteral("Waiting for the folder"), false},
        {"unreadable", SettingsSync::Status::unreadable(), QStringLiteral("Couldn't read the settings in the folder"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SettingsSync::statusText(c.status, now, QStringLiteral("en")), c.text);
    }

    // The group colours the unreadable state red.
    const QString folder = rig.makeFolder(QStringLiteral("Sync"));
    turnOnWith(folder);
    const QString path = SettingsSyncFile::path(folder, SettingsSync::applicationId);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not json");
    file.close();
    SyncSettingsGroup group(control(), rig.scheduler);
    group.show(); // showing reads the folder
    const auto* status = child<UXLabel>(group, "syncStatus");
    EXPECT_EQ(status->text(), QStringLiteral("Couldn't read the settings in the folder"));
    EXPECT_EQ(status->palette().color(QPalette::WindowText), UXTheme::shared().colors().destructive);
}

TEST_F(SyncSettingsTest, StartDirectoryOnlyForAnExistingDirectory)
{
    const QString folder = rig.makeFolder(QStringLiteral("There"));
    const QString file = rig.dir.file(QStringLiteral("a-file"));
    QFile(file).open(QIODevice::WriteOnly);
    struct Case
    {
        const char* name;
        std::optional<QString> folder;
        std::optional<QString> start;
    };
    const Case cases[] = {
        {"none", std::nullopt, std::nullopt},
        {"directory", folder, folder},
        {"file", file, std::nullopt},
        {"gone", rig.dir.file(QStringLiteral("gone")), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SyncSettingsSwitch::startDirectory(c.folder), c.start);
    }
}

TEST_F(SyncSettingsTest, TheDialogGoesOnTheWindowOnlyWhileItIsVisible)
{
    QWidget window;
    control().setWindow(&window);
    control().setIsOn(true);
    rig.laterTurns();
    window.show();
    control().setIsOn(true);
    rig.laterTurns();
    ASSERT_EQ(rig.dialogs.folderParents.size(), 2u);
    EXPECT_EQ(rig.dialogs.folderParents[0], nullptr);
    EXPECT_EQ(rig.dialogs.folderParents[1], &window);
}

TEST(FolderPathLabel, AbbreviatesTheHomeFolderAndCutsLongPathsInTheMiddle)
{
    struct Case
    {
        const char* path;
        const char* shown;
    };
    const Case cases[] = {
        {"/home/anna/Dropbox/Zivadari", "~/Dropbox/Zivadari"},
        {"/home/anna", "~"},
        {"/home/annabel/Notes", "/home/annabel/Notes"},
        {"/media/usb/Snippets", "/media/usb/Snippets"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FolderPathLabel::abbreviatingHome(QString::fromUtf8(c.path), QStringLiteral("/home/anna")),
                  QString::fromUtf8(c.shown));
    }
    FolderPathLabel label;
    const QString longPath = QStringLiteral("/media/") + QString(200, QLatin1Char('x')) + QStringLiteral("/end");
    label.setPath(longPath);
    EXPECT_TRUE(label.text().startsWith(QStringLiteral("/media/")));
    EXPECT_TRUE(label.text().endsWith(QStringLiteral("/end")));
    EXPECT_TRUE(label.text().contains(QChar(0x2026)));
    EXPECT_LE(label.sizeHint().width(), FolderPathLabel::maximumWidth);
    EXPECT_EQ(label.toolTip(), longPath);
}
