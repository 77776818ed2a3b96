#include "settings/ExpansionSettings.h"
#include "PageFixture.h"
#include "library/SnippetStore.h"
#include "settings/AppPicker.h"
#include "support/Child.h"
#include "support/FakeAccessibility.h"
#include "support/FakeApplicationCatalog.h"
#include "support/FakeDialogs.h"
#include "support/FakeInputMethodEngine.h"
#include "support/FakeWorkspace.h"
#include "support/TempDir.h"
#include "uikit/UXBox.h"
#include "uikit/UXButton.h"
#include "uikit/UXGroup.h"
#include "uikit/UXLabel.h"
#include "uikit/UXRow.h"
#include "uikit/UXToggleRow.h"

#include <QComboBox>
#include <QDateTime>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace zv;
using zv::test::child;

namespace {

class ExpansionSettingsTest : public test::PageFixture
{
protected:
    ExpansionSettings& page()
    {
        if (!m_page) {
            auto choose = [this](QWidget*) {
                std::optional<QStringList> answer = answers.empty() ? std::nullopt : answers.front();
                if (!answers.empty())
                    answers.pop_front();
                return answer;
            };
            // As the application wires them: the engine announces the status, the log its decisions.
            auto followStatus = [this](QObject* context, std::function<void()> changed) {
                QObject::connect(&engine, &InputMethodEngine::changed, context, std::move(changed));
            };
            auto followDecisions = [this](QObject* context, std::function<void()> changed) {
                QObject::connect(&log, &ExpansionLog::changed, context, std::move(changed));
            };
            m_page.reset(shown(new ExpansionSettings(
                {preferences,
                 store,
                 dialogs,
                 accessibility,
                 catalog,
                 {[this] { ++permissionWindows; }, choose, status, decisions, followStatus, followDecisions}})));
        }
        return *m_page;
    }
    bool seen(QWidget* widget) { return widget->isVisibleTo(&page()); }

    void setAbbreviations(const QStringList& abbreviations)
    {
        SnippetLibrary library;
        int n = 0;
        for (const QString& abbreviation : abbreviations) {
            Snippet s;
            s.id = QStringLiteral("ID-%1").arg(++n);
            s.name = QStringLiteral("Snippet %1").arg(n);
            s.abbreviation = abbreviation;
            s.text = QStringLiteral("text");
            library.snippets.push_back(s);
        }
        store.setLibrary(library);
    }
    QStringList abbreviations() const
    {
        QStringList list;
        for (const Snippet& s : store.library().snippets)
            list.append(s.abbreviation);
        return list;
    }

    // The excluded applications the page shows, as (identifier, name) pairs, after the rows have settled.
    std::vector<std::pair<QString, QString>> excludedRows()
    {
        settle();
        std::vector<std::pair<QString, QString>> rows;
        for (QWidget* row : child<UXGroup>(page(), "excludedApps")->box()->rows())
            if (row->objectName() == QLatin1String("excludedApp"))
                rows.emplace_back(row->property("identifier").toString(), child<UXLabel>(*row, "appName")->text());
        return rows;
    }
    bool showsNone()
    {
        settle();
        for (QWidget* row : child<UXGroup>(page(), "excludedApps")->box()->rows())
            if (row->objectName() == QLatin1String("noExcludedApps"))
                return true;
        return false;
    }

    test::TempDir dir;
    test::FakeDialogs dialogs;
    test::FakeAccessibility accessibility;
    test::FakeApplicationCatalog catalog;
    SnippetStore store {defaults, scheduler, scheduler, dir.file(QStringLiteral("Snippets")),
                        dir.file(QStringLiteral("Picture Cleanup.json"))};
    std::deque<std::optional<QStringList>> answers;
    int permissionWindows = 0;
    // Empty: the page has no status row.
    std::function<ExpansionStatus()> status;
    // Empty: the page has no list of decisions.
    std::function<QList<ExpansionDecision>()> decisions;
    test::FakeInputMethodEngine engine;
    test::FakeWorkspace workspace;
    ExpansionLog log {scheduler, workspace};

private:
    std::unique_ptr<ExpansionSettings> m_page;
};

} // namespace

TEST_F(ExpansionSettingsTest, AccessibilityRowFollowsTheTrustAtOnceWhileShown)
{
    struct Step
    {
        const char* name;
        bool trusted;
        bool shownAllowed;
    } steps[] = {
        {"granted at first", true, true},
        {"revoked", false, false},
        {"granted again", true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        page();
        accessibility.setTrusted(step.trusted);
        EXPECT_EQ(seen(page().findChild<QWidget*>(QStringLiteral("accessibilityAllowed"))), step.shownAllowed);
        EXPECT_EQ(seen(page().findChild<UXButton*>(QStringLiteral("allowAccessibility"))), !step.shownAllowed);
    }
    accessibility.setTrusted(false);
    QTest::mouseClick(page().findChild<UXButton*>(QStringLiteral("allowAccessibility")), Qt::LeftButton);
    EXPECT_EQ(permissionWindows, 1);
}

TEST_F(ExpansionSettingsTest, TrustIsWatchedOnlyWhileThePageIsShown)
{
    EXPECT_TRUE(page().isWatchingTrust());
    page().hide();
    EXPECT_FALSE(page().isWatchingTrust());
    EXPECT_EQ(scheduler.pendingCount(), 0);
    accessibility.trusted = false;
    page().show();
    EXPECT_TRUE(page().isWatchingTrust());
    EXPECT_FALSE(page().trusted()); // read at once on showing
}

// The input source is chosen in the desktop's own menu: the status follows the engine's notice while the page is
// shown, is read at once when it is shown again or expansion is switched, and is never asked for by a timer.
TEST_F(ExpansionSettingsTest, StatusRowSaysWhetherAbbreviationsExpandAndWhyNot)
{
    const ExpansionStatus notChosen {false, QStringLiteral("Lumeno Zivadari is not chosen as the input source.")};
    const ExpansionStatus chosen {true, QStringLiteral("Lumeno Zivadari is the input source of IBus.")};
    const ExpansionStatus off {false, QStringLiteral("Expansion is turned off.")};
    int reads = 0;
    engine.chosen = false;
    engine.start([](const InputMethodEvent&) { return false; });
    status = [&] {
        ++reads;
        return !preferences.expansionEnabled() ? off : engine.isChosen() ? chosen : notChosen;
    };
    auto* row = page().findChild<UXRow*>(QStringLiteral("expansionStatus"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->label()->text(), QStringLiteral("Not active"));
    EXPECT_EQ(row->sub()->text(), notChosen.reason);

    const int shown = reads;
    scheduler.advance(3600);
    EXPECT_EQ(reads, shown) << "nothing asks on a timer";
    EXPECT_EQ(scheduler.pendingCount(), 0);

    engine.setChosen(true);
    EXPECT_EQ(row->label()->text(), QStringLiteral("Active")) << "at once, on the engine's notice";
    EXPECT_EQ(row->sub()->text(), chosen.reason);

    preferences.setExpansionEnabled(false);
    EXPECT_EQ(row->sub()->text(), off.reason) << "at once, not on the next read";
    preferences.setExpansionEnabled(true);

    page().hide();
    EXPECT_FALSE(page().isFollowingStatus());
    const int whileHidden = reads;
    engine.setChosen(false);
    EXPECT_EQ(reads, whileHidden) << "a hidden page reads nothing";
    page().show();
    EXPECT_TRUE(page().isFollowingStatus());
    EXPECT_EQ(row->sub()->text(), notChosen.reason) << "read at once on showing";
    engine.setChosen(true);
    EXPECT_EQ(row->sub()->text(), chosen.reason) << "followed again";
}

// The last decisions in words, the apps by the names the desktop's menus give them, newest first; each shows as
// the log notes it.
TEST_F(ExpansionSettingsTest, RecentExpansionsSayWhatHappenedInWords)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const Date noon = Date::fromSeconds(double(QDateTime(QDate(2026, 3, 2), QTime(12, 3)).toSecsSinceEpoch()));
    scheduler.setWallClock(noon.plus(-180));
    decisions = [this] { return log.decisions(); };
    status = [] { return ExpansionStatus {true, {}}; };
    auto rows = [this] {
        settle();
        QStringList texts;
        for (QWidget* row : child<UXGroup>(page(), "expansionDecisions")->box()->rows())
            texts.append(row->findChild<UXLabel*>()->text());
        return texts;
    };
    EXPECT_EQ(rows(), QStringList {"Nothing typed in another app yet."});

    const struct
    {
        const char* app;
        std::function<void()> note;
    } notes[] = {
        {"Gone.App", [this] { log.noteRefused(ExpansionReason::Paused); }},
        {"XTerm", [this] { log.noteRefused(ExpansionReason::Excluded); }},
        {"firefox-esr", [this] { log.noteRefused(ExpansionReason::PasswordField); }},
        {"Mousepad", [this] { log.noteExpanded(log.frontApplication(), QStringLiteral(";thx")); }},
    };
    qsizetype noted = 0;
    for (const auto& n : notes) {
        SCOPED_TRACE(n.app);
        workspace.front = RunningApplication {1000, QString::fromLatin1(n.app), {}};
        n.note();
        EXPECT_EQ(rows().size(), ++noted) << "shown at once";
        scheduler.advance(60);
    }
    EXPECT_EQ(
        rows(),
        (QStringList {"Mousepad — ;thx expanded at 12:03", "Firefox ESR — not expanded: a password field (12:02)",
                      "XTerm — not expanded: XTerm is excluded (12:01)", "Gone.App — not expanded: paused (12:00)"}));
    QLocale::setDefault(before);
}

// Every key typed in an excluded app is refused again and only moves the newest decision's time: the list, which
// reads the installed applications to name them, is made again only when what it says changes.
TEST_F(ExpansionSettingsTest, RecentExpansionsAreMadeAgainOnlyWhenWhatTheySayChanges)
{
    scheduler.setWallClock(Date::fromSeconds(1'800'000'000)); // a whole minute
    decisions = [this] { return log.decisions(); };
    workspace.front = RunningApplication {1000, QStringLiteral("XTerm"), {}};
    page();
    log.noteRefused(ExpansionReason::Excluded);
    const int made = catalog.reads;
    for (int key = 0; key < 50; ++key) {
        scheduler.advance(1);
        log.noteRefused(ExpansionReason::Excluded);
    }
    EXPECT_EQ(catalog.reads, made) << "the same minute";
    scheduler.advance(10);
    log.noteRefused(ExpansionReason::Excluded);
    EXPECT_EQ(catalog.reads, made + 1) << "the next minute";
}

TEST_F(ExpansionSettingsTest, WithoutAStatusThereIsNoStatusRow)
{
    EXPECT_EQ(page().findChild<UXRow*>(QStringLiteral("expansionStatus")), nullptr);
}

TEST_F(ExpansionSettingsTest, SwitchesWriteThePreferences)
{
    QTest::mouseClick(child<UXToggleRow>(page(), "expandWhileTyping")->toggle(), Qt::LeftButton);
    EXPECT_FALSE(preferences.expansionEnabled());
    QTest::mouseClick(child<UXToggleRow>(page(), "playSound")->toggle(), Qt::LeftButton);
    EXPECT_TRUE(preferences.playSound());
    preferences.setExpansionEnabled(true); // a change made elsewhere, by the settings sync say
    EXPECT_TRUE(child<UXToggleRow>(page(), "expandWhileTyping")->isOn());
}

TEST_F(ExpansionSettingsTest, PrefixPickerListsTheChoicesWithNoneLast)
{
    QComboBox* picker = child<QComboBox>(page(), "abbreviationPrefix");
    QStringList titles;
    for (int i = 0; i < picker->count(); ++i)
        titles.append(picker->itemText(i));
    EXPECT_EQ(titles, QStringList({";", ".", ",", "/", "\\", "!", "#", "-", "_", "=", "+", "None"}));
    EXPECT_EQ(picker->currentText(), ";");
    preferences.setPrefix(QString());
    EXPECT_EQ(picker->currentText(), "None");
}

TEST_F(ExpansionSettingsTest, PrefixChangeAsksBeforeRewritingAbbreviations)
{
    struct Case
    {
        const char* name;
        QString oldPrefix;
        QString newPrefix;
        QStringList abbreviations;
        std::optional<bool> answer; // the question's answer; none when no question may come
        QStringList after;
        QString question; // empty: none asked
        QStringList report; // the second alert's two texts; empty: none
    } cases[] = {
        {"same prefix", ";", ";", {";thx"}, {}, {";thx"}, {}, {}},
        {"from none", "", ";", {"thx"}, {}, {"thx"}, {}, {}},
        {"nothing starts with the old one", ";", "!", {"thx", "!sig"}, {}, {"thx", "!sig"}, {}, {}},
        {"kept",
         ";",
         "!",
         {";thx", ";sig"},
         false,
         {";thx", ";sig"},
         "Change the abbreviations that start with ; to start with !?",
         {}},
        {"all changed",
         ";",
         "!",
         {";thx", ";sig", "x;y"},
         true,
         {"!thx", "!sig", "x;y"},
         "Change the abbreviations that start with ; to start with !?",
         {}},
        {"to none",
         ";",
         "",
         {";thx"},
         true,
         {"thx"},
         "Change the abbreviations that start with ; to start with nothing?",
         {}},
        {"some taken",
         ";",
         "!",
         {";thx", ";sig", "!thx"},
         true,
         {";thx", "!sig", "!thx"},
         "Change the abbreviations that start with ; to start with !?",
         {"1 abbreviation changed", "1 stayed as it was, because the new abbreviation is already used."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preferences.setPrefix(c.oldPrefix);
        setAbbreviations(c.abbreviations);
        dialogs.shown.clear();
        if (c.answer)
            dialogs.confirmations = {*c.answer};
        page().changePrefix(c.newPrefix);
        EXPECT_EQ(preferences.prefix(), c.newPrefix); // whatever the answer
        EXPECT_EQ(child<QComboBox>(page(), "abbreviationPrefix")->currentData().toString(), c.newPrefix);
        EXPECT_EQ(abbreviations(), c.after);
        QString asked;
        QStringList reported;
        for (const auto& shown : dialogs.shown) {
            if (shown.kind == QLatin1String("confirm"))
                asked = shown.message;
            else
                reported = QStringList {shown.message, shown.informativeText};
        }
        EXPECT_EQ(asked, c.question);
        if (!c.question.isEmpty()) {
            EXPECT_EQ(dialogs.shown.front().detail, "Change");
        }
        EXPECT_EQ(reported, c.report);
    }
}

// The way the end-to-end test and keyboard users choose a prefix: type its character on the focused picker.
TEST_F(ExpansionSettingsTest, TypingACharacterOnThePickerChoosesThatPrefix)
{
    setAbbreviations({QStringLiteral(";thx")});
    dialogs.confirmations = {true};
    child<QComboBox>(page(), "abbreviationPrefix")->setFocus();
    QTest::keyClick(child<QComboBox>(page(), "abbreviationPrefix"), '!');
    EXPECT_EQ(preferences.prefix(), "!");
    EXPECT_EQ(abbreviations(), QStringList {"!thx"});
}

TEST_F(ExpansionSettingsTest, ExcludedAppRowsShowTheInstalledApplications)
{
    using Rows = std::vector<std::pair<QString, QString>>;
    struct Case
    {
        const char* name;
        QStringList excluded;
        Rows rows;
        bool none;
    } cases[] = {
        {"empty", {}, {}, true},
        {"one", {"Mousepad"}, {{"Mousepad", "Mousepad"}}, false},
        {"in list order", {"XTerm", "firefox-esr"}, {{"XTerm", "XTerm"}, {"firefox-esr", "Firefox ESR"}}, false},
        {"not installed", {"Gone.App"}, {{"Gone.App", "Gone.App"}}, false},
        {"spelt otherwise", {"mousepad"}, {{"mousepad", "Mousepad"}}, false},
        {"back to empty", {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preferences.setExcludedApps(c.excluded);
        EXPECT_EQ(excludedRows(), c.rows);
        EXPECT_EQ(showsNone(), c.none);
        // The button to add one stays last.
        EXPECT_EQ(child<UXGroup>(page(), "excludedApps")->box()->rows().back()->findChild<UXButton*>(),
                  child<UXButton>(page(), "addApp"));
    }
}

TEST_F(ExpansionSettingsTest, AddingAppsSkipsTheOnesAlreadyExcluded)
{
    struct Case
    {
        const char* name;
        std::optional<QStringList> chosen;
        QStringList after;
    } cases[] = {
        {"cancelled", std::nullopt, {"XTerm"}},
        {"one new, one there, one twice", QStringList {"Mousepad", "XTerm", "Mousepad"}, {"XTerm", "Mousepad"}},
        {"the same again", QStringList {"Mousepad"}, {"XTerm", "Mousepad"}},
        {"the same spelt otherwise", QStringList {"xterm"}, {"XTerm", "Mousepad"}},
        {"nothing chosen", QStringList {}, {"XTerm", "Mousepad"}},
    };
    preferences.setExcludedApps({QStringLiteral("XTerm")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers = {c.chosen};
        QTest::mouseClick(child<UXButton>(page(), "addApp"), Qt::LeftButton);
        EXPECT_EQ(preferences.excludedApps(), c.after);
        EXPECT_EQ(defaults.textListValue(QStringLiteral("excludedApps")).value_or(QStringList()), c.after);
    }
}

TEST_F(ExpansionSettingsTest, RemovingAnAppRemovesEveryEntryOfIt)
{
    preferences.setExcludedApps({QStringLiteral("Mousepad"), QStringLiteral("XTerm"), QStringLiteral("Mousepad")});
    settle();
    QWidget* first = child<UXGroup>(page(), "excludedApps")->box()->rows().front();
    QTest::mouseClick(first->findChild<QToolButton*>(QStringLiteral("removeExcludedApp")), Qt::LeftButton);
    EXPECT_EQ(preferences.excludedApps(), QStringList {"XTerm"});
    EXPECT_EQ(excludedRows(), (std::vector<std::pair<QString, QString>> {{"XTerm", "XTerm"}}));
}

TEST(AppPicker, ListsTheApplicationsByNameAndAnswersTheChosenIdentifiers)
{
    test::FakeApplicationCatalog catalog;
    catalog.installed.push_back({QStringLiteral("Abiword"), QStringLiteral("abiword"), {}, QStringLiteral("abiword")});
    AppPicker picker(catalog.applications());
    const auto* list = child<QListWidget>(picker, "appList");
    const auto* add = child<QPushButton>(picker, "addChosenApps");
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names.append(list->item(i)->text());
    EXPECT_EQ(names, QStringList({"abiword", "Firefox ESR", "Mousepad", "XTerm"}));
    EXPECT_FALSE(add->isEnabled());

    list->item(3)->setSelected(true);
    list->item(1)->setSelected(true);
    EXPECT_TRUE(add->isEnabled());
    EXPECT_EQ(picker.chosenIdentifiers(), QStringList({"firefox-esr", "XTerm"}));
    // What the filter hides is not chosen.
    picker.filter(QStringLiteral("fire"));
    EXPECT_EQ(picker.chosenIdentifiers(), QStringList {"firefox-esr"});
}
