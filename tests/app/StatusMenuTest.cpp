#include "app/StatusMenu.h"
#include "expansion/ExpansionGate.h"

#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

using namespace zv;

namespace {

const Date now = Date::fromSeconds(1'800'000'000);

// The menu as text, one row per entry: "-" a separator, "[x]" a disabled row, "›" a submenu with its rows.
QStringList outline(const std::vector<StatusMenuItem>& items)
{
    QStringList rows;
    for (const StatusMenuItem& item : items) {
        if (item.kind == StatusMenuItem::Kind::Separator) {
            rows << QStringLiteral("-");
            continue;
        }
        QString row = item.enabled ? item.title : QStringLiteral("[%1]").arg(item.title);
        if (item.kind == StatusMenuItem::Kind::Submenu)
            row += QStringLiteral(" › ") + outline(item.submenu).join(QStringLiteral(" | "));
        rows << row;
    }
    return rows;
}

StatusMenuState baseState()
{
    StatusMenuState state;
    state.now = now;
    state.displayName = QStringLiteral("Lumeno Zivadari");
    return state;
}

const QStringList tail {
    QStringLiteral("-"),
    QStringLiteral("Settings…"),
    QStringLiteral("Check for Updates…"),
    QStringLiteral("Suggest a Feature…"),
    QStringLiteral("About Zivadari"),
    QStringLiteral("-"),
    QStringLiteral("Quit Lumeno Zivadari"),
};

const QString pauseSubmenu = QStringLiteral("Pause Expansion › For 1 Hour | Until Turned Back On");

struct Case
{
    const char* name;
    std::function<void(StatusMenuState&)> set;
    QStringList expected; // the rows before the common tail
};

TEST(StatusMenu, RowsFollowTheState)
{
    const QString hourLater = StatusMenu::pausedLine(now.plus(3600));
    const std::vector<Case> cases {
        {"expansion on, permitted, not paused",
         [](StatusMenuState&) {},
         {"Search Zivadari…", "Open Zivadari…", "-", pauseSubmenu}},
        {"expansion off: pause disabled, no permission row",
         [](StatusMenuState& s) {
             s.expansionEnabled = false;
             s.permissionNeeded = true;
         },
         {"Search Zivadari…", "Open Zivadari…", "-", "[Pause Expansion] › For 1 Hour | Until Turned Back On"}},
        {"no permission wins over a pause",
         [](StatusMenuState& s) {
             s.permissionNeeded = true;
             s.pausedUntil = now.plus(600);
         },
         {"Search Zivadari…", "Open Zivadari…", "-", "Allow Accessibility to Expand…"}},
        {"paused for an hour",
         [](StatusMenuState& s) { s.pausedUntil = now.plus(3600); },
         {"Search Zivadari…", "Open Zivadari…", "-", "[" + hourLater + "]", "Resume Expansion"}},
        {"paused until turned back on",
         [](StatusMenuState& s) { s.pausedUntil = ExpansionGate::distantFuture(); },
         {"Search Zivadari…", "Open Zivadari…", "-", "[Expansion Paused]", "Resume Expansion"}},
        {"a pause whose end has passed counts as none",
         [](StatusMenuState& s) { s.pausedUntil = now.plus(-1); },
         {"Search Zivadari…", "Open Zivadari…", "-", pauseSubmenu}},
        {"clipboard history on, empty",
         [](StatusMenuState& s) { s.clipboardHistoryEnabled = true; },
         {"Search Zivadari…", "Open Zivadari…", "-", "Clipboard History…", "Pause Clipboard History", "[Clear History]",
          "-", pauseSubmenu}},
        {"clipboard history paused, with items",
         [](StatusMenuState& s) {
             s.clipboardHistoryEnabled = true;
             s.clipboardPaused = true;
             s.hasHistory = true;
         },
         {"Search Zivadari…", "Open Zivadari…", "-", "Clipboard History…", "Resume Clipboard History", "Clear History",
          "-", pauseSubmenu}},
        {"search shortcut held by another program: a row says so and leads to it",
         [](StatusMenuState& s) {
             s.searchShortcut = KeyShortcut {49, KeyShortcut::alt};
             s.searchShortcutTaken = true;
         },
         {"Search Zivadari…", "Search Shortcut Is Taken: Customize…", "Open Zivadari…", "-", pauseSubmenu}},
        {"no search shortcut: nothing is taken",
         [](StatusMenuState& s) { s.searchShortcutTaken = true; },
         {"Search Zivadari…", "Open Zivadari…", "-", pauseSubmenu}},
        {"an update first",
         [](StatusMenuState& s) { s.updateVersion = QStringLiteral("2.4"); },
         {"Update Available: Zivadari 2.4…", "-", "Search Zivadari…", "Open Zivadari…", "-", pauseSubmenu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusMenuState state = baseState();
        c.set(state);
        EXPECT_EQ(outline(StatusMenu::items(state)), c.expected + tail);
    }
}

TEST(StatusMenu, UpdateCheckIsDisabledWhileOneRuns)
{
    StatusMenuState state = baseState();
    state.isCheckingForUpdates = true;
    QStringList expected = tail;
    expected[2] = QStringLiteral("[Check for Updates…]");
    EXPECT_EQ(outline(StatusMenu::items(state)).mid(4), expected);
}

TEST(StatusMenu, KeysAreTheHotKeysOnly)
{
    StatusMenuState state = baseState();
    state.clipboardHistoryEnabled = true;
    state.clipboardShortcut = KeyShortcut {49, KeyShortcut::alt | KeyShortcut::shift};
    std::vector<StatusMenuItem> items = StatusMenu::items(state);
    EXPECT_EQ(items[0].key, std::nullopt) << "no search shortcut, no key";
    EXPECT_EQ(items[3].key, state.clipboardShortcut);
    // A tray menu has no window to take keys: Settings and Quit show none.
    EXPECT_EQ(items[items.size() - 6].key, std::nullopt);
    EXPECT_EQ(items.back().key, std::nullopt);

    state.searchShortcut = KeyShortcut {40, KeyShortcut::ctrl | KeyShortcut::shift};
    EXPECT_EQ(StatusMenu::items(state)[0].key, state.searchShortcut);

    // A shortcut another program holds does nothing here: the menu does not offer it.
    state.searchShortcutTaken = true;
    state.clipboardShortcutTaken = true;
    items = StatusMenu::items(state);
    EXPECT_EQ(items[0].key, std::nullopt);
    EXPECT_EQ(items[1].action, StatusMenuAction::CustomizeSearchShortcut);
    EXPECT_EQ(items[4].title, QStringLiteral("Clipboard History…"));
    EXPECT_EQ(items[4].key, std::nullopt);

    // Where the desktop passes no press on, the keys are not offered either, and nothing is said to be taken: the
    // user binds a command in the desktop's settings instead of choosing another combination.
    state.searchShortcutTaken = false;
    state.clipboardShortcutTaken = false;
    state.searchShortcutUnreachable = true;
    state.clipboardShortcutUnreachable = true;
    items = StatusMenu::items(state);
    EXPECT_EQ(items[0].key, std::nullopt);
    EXPECT_EQ(items[1].action, StatusMenuAction::OpenLibrary);
    EXPECT_EQ(items[3].action, StatusMenuAction::ClipboardHistory);
    EXPECT_EQ(items[3].key, std::nullopt);
}

TEST(StatusMenu, PausedLineShowsTheLocalTimeOfDayWithoutSeconds)
{
    // 23:09:22 local time today.
    const QDateTime local(QDate::currentDate(), QTime(23, 9, 22));
    const Date until = Date::fromSeconds(double(local.toSecsSinceEpoch()));
    struct TimeCase
    {
        QLocale locale;
        const char* time;
    };
    // The C locale's short style has seconds; the others' have none to begin with.
    const TimeCase cases[] = {
        {QLocale::c(), "23:09"},
        {QLocale(QLocale::German, QLocale::Germany), "23:09"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "11:09"},
    };
    for (const TimeCase& c : cases) {
        const QString line = StatusMenu::pausedLine(until, c.locale);
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(line.startsWith(QStringLiteral("Expansion Paused Until ") + QString::fromUtf8(c.time)));
        EXPECT_FALSE(line.contains(QStringLiteral("22")));
    }
    EXPECT_EQ(StatusMenu::pausedLine(ExpansionGate::distantFuture()), QStringLiteral("Expansion Paused"));
}

} // namespace
