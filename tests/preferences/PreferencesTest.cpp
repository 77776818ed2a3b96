#include "preferences/Preferences.h"

#include "core/Defaults.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zv;

namespace {

QString describe(const std::optional<KeyShortcut>& s)
{
    return s ? QStringLiteral("%1/%2").arg(s->keyCode).arg(s->modifiers, 0, 16) : QStringLiteral("none");
}

// Records every side effect that leaves the preferences, in order.
struct PortLog
{
    QStringList calls;

    Preferences::Ports ports()
    {
        return {
            [this](Preferences::Appearance a) { calls << "appearance " + Preferences::rawValue(a); },
            [this] { calls << QStringLiteral("expander"); },
            [this](const std::optional<KeyShortcut>& s) { calls << "search " + describe(s); },
            [this](const std::optional<KeyShortcut>& s) { calls << "clipboard " + describe(s); },
            [this] { calls << QStringLiteral("history"); },
        };
    }
};

struct DefaultsLog
{
    explicit DefaultsLog(Defaults& d)
    {
        QObject::connect(&d, &Defaults::changed, [this](const QString& key) { keys << key; });
    }
    QStringList keys;
};

const QString altSpace = QStringLiteral("49/80000");
const QString altShiftSpace = QStringLiteral("49/a0000");
const QString ctrlShiftSpace = QStringLiteral("49/120000");
const QString ctrlAltSpace = QStringLiteral("49/180000");

} // namespace

TEST(Preferences, EmptyDefaultsGiveTheDefaultsAndWriteOnlyTheClipboardShortcut)
{
    Defaults d;
    PortLog log;
    Preferences p(d, log.ports());

    EXPECT_EQ(p.appearance(), Preferences::Appearance::System);
    EXPECT_TRUE(p.expansionEnabled());
    EXPECT_EQ(p.prefix(), QStringLiteral(";"));
    EXPECT_FALSE(p.playSound());
    EXPECT_TRUE(p.excludedApps().isEmpty());
    EXPECT_EQ(p.expansionAnimation(), ExpansionEffect::Off);
    EXPECT_EQ(p.typedLineBreak(), Preferences::TypedLineBreak::ShiftReturn);
    // Window managers hold Alt+Space (and i3 Shift+Alt+Space): the defaults are what none of them holds.
    EXPECT_EQ(describe(p.searchShortcut()), ctrlShiftSpace);
    EXPECT_FALSE(p.clipboardHistoryEnabled());
    EXPECT_EQ(p.clipboardKeep(), ClipboardKeepRule::items(50));
    EXPECT_EQ(describe(p.clipboardShortcut()), ctrlAltSpace);

    EXPECT_EQ(d.keys(), QStringList {QStringLiteral("clipboardShortcut")});
    EXPECT_EQ(d.bytesValue(QStringLiteral("clipboardShortcut")), Preferences::defaultClipboardShortcut.toJson());
    // Clipboard history is off, so the hot-key service learns that there is no clipboard hot key.
    EXPECT_EQ(log.calls, QStringList {QStringLiteral("clipboard none")});
}

TEST(Preferences, ReadingStoredValues)
{
    struct Case
    {
        const char* name;
        DefaultsMap stored;
        std::function<bool(const Preferences&)> holds;
    };
    const QByteArray garbage("not a shortcut");
    const Case cases[] = {
        {"days 14 is no allowed rule",
         {{"clipboardKeepMode", QStringLiteral("days")}, {"clipboardKeepDays", qint64(14)}},
         [](auto& p) { return p.clipboardKeep() == ClipboardKeepRule::items(50); }},
        {"days without a count",
         {{"clipboardKeepMode", QStringLiteral("days")}},
         [](auto& p) { return p.clipboardKeep() == ClipboardKeepRule::days(7); }},
        {"any other mode reads the items count",
         {{"clipboardKeepMode", QStringLiteral("Days")},
          {"clipboardKeepItems", qint64(100)},
          {"clipboardKeepDays", qint64(30)}},
         [](auto& p) { return p.clipboardKeep() == ClipboardKeepRule::items(100); }},
        {"a huge count does not wrap to an allowed one",
         {{"clipboardKeepItems", qint64(4294967296 + 50)}},
         [](auto& p) { return p.clipboardKeep() == ClipboardKeepRule::items(50); }},
        {"search shortcut held as text",
         {{"searchShortcut", QStringLiteral("x")}},
         [](auto& p) { return describe(p.searchShortcut()) == ctrlShiftSpace; }},
        // A search shortcut is stored only when someone chose it: it stays, even where it may be taken.
        {"search shortcut Alt+Space chosen before",
         {{"searchShortcut", KeyShortcut {49, KeyShortcut::alt}.toJson()}},
         [](auto& p) { return describe(p.searchShortcut()) == altSpace; }},
        // Earlier versions stored their clipboard default at first start: it was never chosen.
        {"the earlier clipboard default stored at first start",
         {{"clipboardShortcut", KeyShortcut {49, KeyShortcut::alt | KeyShortcut::shift}.toJson()}},
         [](auto& p) { return describe(p.clipboardShortcut()) == ctrlAltSpace; }},
        {"a clipboard shortcut chosen before",
         {{"clipboardShortcut", KeyShortcut {9, KeyShortcut::ctrl | KeyShortcut::shift}.toJson()}},
         [](auto& p) { return describe(p.clipboardShortcut()) == QStringLiteral("9/120000"); }},
        {"search shortcut as empty data",
         {{"searchShortcut", QByteArray()}},
         [](auto& p) { return !p.searchShortcut(); }},
        {"search shortcut as undecodable data",
         {{"searchShortcut", garbage}},
         [](auto& p) { return !p.searchShortcut(); }},
        {"typed line break Return",
         {{"typedLineBreak", QStringLiteral("Return")}},
         [](auto& p) { return p.typedLineBreak() == Preferences::TypedLineBreak::ShiftReturn; }},
        {"typed line break return",
         {{"typedLineBreak", QStringLiteral("return")}},
         [](auto& p) { return p.typedLineBreak() == Preferences::TypedLineBreak::Return; }},
        {"appearance Dark",
         {{"appearance", QStringLiteral("Dark")}},
         [](auto& p) { return p.appearance() == Preferences::Appearance::System; }},
        {"appearance dark",
         {{"appearance", QStringLiteral("dark")}},
         [](auto& p) { return p.appearance() == Preferences::Appearance::Dark; }},
        {"prefix outside the choices",
         {{"abbreviationPrefix", QStringLiteral("xx")}},
         [](auto& p) { return p.prefix() == QStringLiteral("xx"); }},
        {"expansion enabled as text",
         {{"expansionEnabled", QStringLiteral("no")}},
         [](auto& p) { return p.expansionEnabled(); }},
        {"effect in camel case",
         {{"expansionAnimation", QStringLiteral("slideIn")}},
         [](auto& p) { return p.expansionAnimation() == ExpansionEffect::Off; }},
        {"effect raw value",
         {{"expansionAnimation", QStringLiteral("slide_in")}},
         [](auto& p) { return p.expansionAnimation() == ExpansionEffect::SlideIn; }},
        {"excluded apps as text",
         {{"excludedApps", QStringLiteral("a")}},
         [](auto& p) { return p.excludedApps().isEmpty(); }},
    };
    for (const Case& c : cases) {
        Defaults d;
        for (const auto& [key, value] : c.stored)
            d.set(key, value);
        Preferences p(d);
        EXPECT_TRUE(c.holds(p)) << c.name;
    }
}

TEST(Preferences, ClipboardShortcutFollowsTheHistorySwitch)
{
    Defaults d;
    PortLog log;
    Preferences p(d, log.ports());
    log.calls.clear();

    const KeyShortcut ctrlK {40, KeyShortcut::ctrl};
    p.setClipboardShortcut(ctrlK);
    EXPECT_EQ(d.bytesValue(QStringLiteral("clipboardShortcut")), ctrlK.toJson());
    p.setClipboardHistoryEnabled(true);
    p.setClipboardHistoryEnabled(false);
    p.setClipboardShortcut(std::nullopt);
    EXPECT_EQ(d.bytesValue(QStringLiteral("clipboardShortcut")), QByteArray());
    EXPECT_EQ(log.calls,
              (QStringList {"clipboard none", "clipboard 40/100000", "history", "clipboard none", "history",
                            "clipboard none"}));
}

TEST(Preferences, AssigningAnEqualValueRunsTheSideEffectWithoutNotifying)
{
    Defaults d;
    PortLog log;
    Preferences p(d, log.ports());
    log.calls.clear();
    int notified = 0;
    QObject::connect(&p, &Preferences::expansionEnabledChanged, [&] { ++notified; });
    QObject::connect(&p, &Preferences::appearanceChanged, [&] { ++notified; });

    p.setExpansionEnabled(true);
    p.setAppearance(Preferences::Appearance::System);
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(d.boolValue(QStringLiteral("expansionEnabled")), true);
    EXPECT_EQ(d.textValue(QStringLiteral("appearance")), QStringLiteral("system"));
    EXPECT_EQ(log.calls, (QStringList {"expander", "appearance system"}));

    p.setExpansionEnabled(false);
    EXPECT_EQ(notified, 1);
}

TEST(Preferences, KeepRuleWritesItsModeAndOnlyItsOwnCount)
{
    Defaults d;
    d.set(QStringLiteral("clipboardKeepItems"), qint64(200));
    PortLog log;
    Preferences p(d, log.ports());
    log.calls.clear();

    p.setClipboardKeep(ClipboardKeepRule::days(30));
    EXPECT_EQ(d.textValue(QStringLiteral("clipboardKeepMode")), QStringLiteral("days"));
    EXPECT_EQ(d.integerValue(QStringLiteral("clipboardKeepDays")), 30);
    EXPECT_EQ(d.integerValue(QStringLiteral("clipboardKeepItems")), 200);
    EXPECT_EQ(log.calls, QStringList {QStringLiteral("history")});
}

TEST(Preferences, ReloadTouchesOnlyWhatChanged)
{
    Defaults d;
    PortLog log;
    Preferences p(d, log.ports());
    log.calls.clear();
    DefaultsLog writes(d);

    p.reloadFromDefaults();
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_TRUE(writes.keys.isEmpty());

    d.set(QStringLiteral("appearance"), QStringLiteral("dark"));
    writes.keys.clear();
    p.reloadFromDefaults();
    EXPECT_EQ(p.appearance(), Preferences::Appearance::Dark);
    EXPECT_EQ(log.calls, QStringList {QStringLiteral("appearance dark")});
    EXPECT_TRUE(writes.keys.isEmpty());

    // A shortcut that arrives from elsewhere reaches the hot-key service.
    log.calls.clear();
    d.set(QStringLiteral("searchShortcut"), QByteArray());
    p.reloadFromDefaults();
    EXPECT_EQ(log.calls, QStringList {QStringLiteral("search none")});
}

TEST(Preferences, PrefixChoices)
{
    EXPECT_EQ(Preferences::prefixChoices().size(), 12);
    EXPECT_EQ(Preferences::prefixChoices().first(), QStringLiteral(";"));
    EXPECT_TRUE(Preferences::prefixChoices().last().isEmpty());
    EXPECT_TRUE(Preferences::prefixChoices().contains(QStringLiteral("\\")));
}

TEST(Preferences, ReplacingThePrefixAnswersTheOneItReplaced)
{
    Defaults d;
    Preferences p(d);
    EXPECT_EQ(p.replacePrefix(QStringLiteral(";")), std::nullopt) << "unchanged";
    EXPECT_EQ(p.replacePrefix(QStringLiteral("!")), QStringLiteral(";"));
    EXPECT_EQ(p.replacePrefix(QString()), QStringLiteral("!"));
    EXPECT_EQ(p.prefix(), QString());
    EXPECT_EQ(d.textValue(QStringLiteral("abbreviationPrefix")), QString());
}

TEST(Preferences, ExcludedAppsAreAddedOnceAndRemovedEverywhere)
{
    struct Case
    {
        const char* name;
        QStringList before;
        std::function<void(Preferences&)> edit;
        QStringList after;
        int notifications;
    } cases[] = {
        {"new ones after the old, each once",
         {"XTerm"},
         [](Preferences& p) {
             p.addExcludedApps({"Mousepad", "XTerm", "Mousepad", ""});
         },
         {"XTerm", "Mousepad"},
         1},
        {"nothing new",
         {"XTerm"},
         [](Preferences& p) {
             p.addExcludedApps({"XTerm", ""});
         },
         {"XTerm"},
         0},
        {"every entry of one",
         {"XTerm", "Mousepad", "XTerm"},
         [](Preferences& p) { p.removeExcludedApp("XTerm"); },
         {"Mousepad"},
         1},
        {"one not there", {"XTerm"}, [](Preferences& p) { p.removeExcludedApp("Mousepad"); }, {"XTerm"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Defaults d;
        Preferences p(d);
        p.setExcludedApps(c.before);
        int notifications = 0;
        QObject::connect(&p, &Preferences::excludedAppsChanged, [&] { ++notifications; });
        c.edit(p);
        EXPECT_EQ(p.excludedApps(), c.after);
        EXPECT_EQ(d.textListValue(QStringLiteral("excludedApps")).value_or(QStringList()), c.after);
        EXPECT_EQ(notifications, c.notifications);
    }
}
