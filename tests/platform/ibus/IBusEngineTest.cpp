#include "EngineEntryPrinter.h"
#include "IBusClientField.h"
#include "PrivateIBusDaemon.h"
#include "expansion/EngineDoubles.h"
#include "expansion/InputMethodExpander.h"
#include "library/Placeholders.h"
#include "platform/ibus/IBusInputMethod.h"
#include "support/FakePasteboard.h"
#include "support/ManualScheduler.h"
#include "support/ProgramFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <csignal>

namespace zv::test {
namespace {

const QString engineName = QStringLiteral("lumeno-zivadari-test");

Placeholders::Context fixedContext(std::optional<QString> clipboard)
{
    return {Date::fromSeconds(1'800'000'000.0), std::move(clipboard), QStringLiteral("en_US"), QStringLiteral("UTC"),
            QStringLiteral("en_US")};
}

// The placeholders filled in as at the moment of insertion, on a fixed date.
SnippetExpansion fixedDateExpansion()
{
    SnippetExpansion expansion = fakeExpansion();
    expansion.expandText = [](const QString& text, const std::optional<QString>& clipboard) {
        const Placeholders::Expansion e = Placeholders::expand(text, fixedContext(clipboard));
        return ExpandedText {e.text, e.cursorOffset};
    };
    return expansion;
}

// The kinds of fields the engine meets: GTK's text views report their text; terminals built on GTK (VTE) do not;
// X clients through XIM (xterm) neither, and their order of keys and commits holds.
struct FieldKind
{
    const char* name;
    IBusClientField::Toolkit toolkit;
    bool surroundingText;
};

const FieldKind fieldKinds[] = {
    {"GTK text view", IBusClientField::Toolkit::Gtk, true},
    {"GTK terminal", IBusClientField::Toolkit::Gtk, false},
    {"XIM client", IBusClientField::Toolkit::Xim, false},
};

// The engine registered on a private ibus-daemon, the expander behind it, and a client field to type into.
class IBusEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (PrivateIBusDaemon::program().isEmpty())
            GTEST_SKIP() << "ibus-daemon is missing (scripts/install-deps installs it)";
        ASSERT_TRUE(daemon.started());
        snippets.list = {plainSnippet(QStringLiteral(";hi"), QStringLiteral("Hello")),
                         plainSnippet(QStringLiteral(";sig"), QStringLiteral("Kind regards,\nAnna")),
                         plainSnippet(QStringLiteral(";cur"), QStringLiteral("<b>{cursor}</b>")),
                         plainSnippet(QStringLiteral(";clip"), QStringLiteral("[{clipboard}]")),
                         plainSnippet(QStringLiteral(";day"), QStringLiteral("{date}")),
                         plainSnippet(QStringLiteral(";é"), QStringLiteral("accent"))};
        pasteboard.copyTextFromElsewhere(QStringLiteral("copied"));
        ASSERT_TRUE(expander.start()) << qPrintable(engine.failure());
    }

    // A field of `kind`, focused, with the engine as its input source.
    std::unique_ptr<IBusClientField> openField(const FieldKind& kind)
    {
        auto field = std::make_unique<IBusClientField>(daemon.address(), kind.toolkit, kind.surroundingText);
        EXPECT_TRUE(field->ready());
        EXPECT_TRUE(field->focusWithEngine(engineName));
        return field;
    }

    // What the field holds once every expansion has been inserted: a field that never says it took the
    // BackSpaces gets the commit after the longest wait.
    QString settled(IBusClientField& field)
    {
        field.sync();
        for (int i = 0; i < 10 && expander.isHolding(); ++i) {
            scheduler.advance(InputMethodExpander::longestLandingWait);
            field.sync();
        }
        return field.textWithCaret();
    }

    PrivateIBusDaemon daemon;
    ManualScheduler scheduler;
    FakeSnippetSource snippets;
    FakePasteboard pasteboard;
    IBusInputMethod engine {{daemon.address(), engineName}};
    GateDoubles doubles;
    InputMethodExpander expander {{engine, scheduler, snippets, pasteboard, fixedDateExpansion(), doubles.gate}};
};

const ClientKey backSpace {IBUS_KEY_BackSpace, 14, 0};
const ClientKey deadAcute {IBUS_KEY_dead_acute, 40, 0};
const ClientKey compose {IBUS_KEY_Multi_key, 127, 0};

TEST_F(IBusEngineTest, TypedAbbreviationsBecomeTheirSnippetsInEveryKindOfField)
{
    const QString date = Placeholders::expand(QStringLiteral("{date}"), fixedContext(std::nullopt)).text;
    const struct
    {
        const char* name;
        QList<ClientKey> keys;
        QString expected;
    } cases[] = {
        {"plain", keysFor(QStringLiteral("say ;hi")), QStringLiteral("say Hello|")},
        {"two lines", keysFor(QStringLiteral(";sig")), QStringLiteral("Kind regards,\nAnna|")},
        {"cursor", keysFor(QStringLiteral("x;cur")), QStringLiteral("x<b>|</b>")},
        {"clipboard", keysFor(QStringLiteral(";clip")), QStringLiteral("[copied]|")},
        {"date", keysFor(QStringLiteral(";day")), date + QStringLiteral("|")},
        {"case differs", keysFor(QStringLiteral(";HI")), QStringLiteral(";HI|")},
        {"BackSpace inside", keysFor(QStringLiteral(";hx")) + QList {backSpace} + keysFor(QStringLiteral("i")),
         QStringLiteral("Hello|")},
        {"keys right after", keysFor(QStringLiteral(";hi there")), QStringLiteral("Hello there|")},
        {"again right after", keysFor(QStringLiteral(";hi;hi!")), QStringLiteral("HelloHello!|")},
        {"line break right after", keysFor(QStringLiteral(";hi\nx")), QStringLiteral("Hello\nx|")},
        {"dead key before", QList {deadAcute} + keysFor(QStringLiteral("e;hi")), QStringLiteral("éHello|")},
        {"dead key right after", keysFor(QStringLiteral(";hi")) + QList {deadAcute} + keysFor(QStringLiteral("a")),
         QStringLiteral("Helloá|")},
        {"compose right after", keysFor(QStringLiteral(";hi")) + QList {compose} + keysFor(QStringLiteral("oc")),
         QStringLiteral("Hello©|")},
        {"composed character ends an abbreviation",
         keysFor(QStringLiteral(";")) + QList {deadAcute} + keysFor(QStringLiteral("e")), QStringLiteral("accent|")},
    };
    for (const FieldKind& kind : fieldKinds) {
        for (const bool burst : {true, false}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(kind.name) + (burst ? ", burst, " : ", one by one, ") + c.name);
                auto field = openField(kind);
                if (burst)
                    field->typeBurst(c.keys);
                else
                    field->typeOneByOne(c.keys);
                EXPECT_EQ(settled(*field), c.expected);
            }
        }
    }
}

TEST_F(IBusEngineTest, PasswordAndPinFieldsNeverExpand)
{
    for (const guint purpose : {guint(IBUS_INPUT_PURPOSE_PASSWORD), guint(IBUS_INPUT_PURPOSE_PIN)}) {
        SCOPED_TRACE(purpose);
        auto field = openField(fieldKinds[0]);
        field->setPurpose(purpose);
        field->typeOneByOne(keysFor(QStringLiteral(";hi")));
        EXPECT_EQ(settled(*field), QStringLiteral(";hi|"));
    }
}

// The toolkit tells the engine where its caret is, in screen coordinates; on Wayland nothing else tells where.
TEST_F(IBusEngineTest, TheFieldsCaretRectangleReachesTheProgram)
{
    auto field = openField(fieldKinds[0]);
    EXPECT_EQ(engine.field().caret, std::nullopt);
    for (const QRect& caret : {QRect(120, 340, 1, 18), QRect(640, 80, 2, 24)}) {
        field->setCaret(caret.x(), caret.y(), caret.width(), caret.height());
        field->sync();
        EXPECT_EQ(engine.field().caret, caret);
    }
}

// The field reports all its text and a caret counted in code points; the engine keeps the end before the caret, and
// the deletion and the commit still land exactly, whatever precedes the abbreviation or follows the caret.
TEST_F(IBusEngineTest, AbbreviationsExpandAtTheCaretOfALongTextWithCharactersOfEveryWidth)
{
    const QString mixed = QStringLiteral("ab😀é ");
    QString longText;
    for (int i = 0; i < 5'000; ++i)
        longText += mixed;
    const struct
    {
        const char* name;
        QString before;
        QString after;
    } cases[] = {
        {"a short text", QStringLiteral("say "), QString()},
        {"an astral character right before", QStringLiteral("x😀"), QStringLiteral("😀y")},
        {"a combining mark right before", QStringLiteral("é"), QString()},
        {"a long text before and after", longText, longText},
        {"a long text of astral characters before", QString(longText).remove(QLatin1Char('a')), QStringLiteral(" end")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto field = openField(fieldKinds[0]);
        field->setText(c.before, c.after);
        field->typeOneByOne(keysFor(QStringLiteral(";h")));
        field->sync();
        // What the engine kept shows the abbreviation's start, so one exact deletion takes it.
        const std::u32string shown = (c.before + QStringLiteral(";h")).toStdU32String();
        EXPECT_TRUE(engine.field().textBeforeCaret ==
                    QString::fromStdU32String(shown.substr(shown.size() - std::min<size_t>(shown.size(), 256))));
        field->typeOneByOne(keysFor(QStringLiteral("i")));
        EXPECT_FALSE(expander.isHolding());
        EXPECT_TRUE(settled(*field) == c.before + QStringLiteral("Hello|") + c.after);
    }
}

TEST_F(IBusEngineTest, ClickBetweenTheKeysOfAnAbbreviationKeepsItAsTyped)
{
    auto field = openField(fieldKinds[0]);
    field->typeOneByOne(keysFor(QStringLiteral(";h")));
    field->clickElsewhere();
    field->typeOneByOne(keysFor(QStringLiteral("i")));
    EXPECT_EQ(settled(*field), QStringLiteral(";hi|"));
}

// The toolkit resets its input method for the engine's own edits, and that reset can come after a dead key typed
// right behind the abbreviation: the accent still goes on the next letter.
TEST_F(IBusEngineTest, TheToolkitsResetForTheEnginesEditKeepsADeadKeyTypedBehindIt)
{
    for (const FieldKind& kind : fieldKinds) {
        SCOPED_TRACE(kind.name);
        auto field = openField(kind);
        field->typeBurst(keysFor(QStringLiteral(";hi")) + QList {deadAcute});
        field->clickElsewhere();
        field->typeBurst(keysFor(QStringLiteral("a")));
        EXPECT_EQ(settled(*field), QStringLiteral("Helloá|"));
    }
}

// Once the program has stopped its engine, IBus has no engine for the field: every key goes in untouched.
TEST_F(IBusEngineTest, AfterTheProgramStopsKeysPassUntouched)
{
    auto field = openField(fieldKinds[0]);
    expander.stop();
    field->sync();
    field->typeOneByOne(keysFor(QStringLiteral(";hi")));
    EXPECT_EQ(settled(*field), QStringLiteral(";hi|"));
}

IBusEngineEntry entryOf(IBusEngineDesc* desc)
{
    return {QString::fromUtf8(ibus_engine_desc_get_name(desc)), QString::fromUtf8(ibus_engine_desc_get_longname(desc)),
            QString::fromUtf8(ibus_engine_desc_get_layout(desc)),
            QString::fromUtf8(ibus_engine_desc_get_layout_variant(desc)),
            QString::fromUtf8(ibus_engine_desc_get_language(desc))};
}

// The input source the desktop has chosen, as IBus describes it to the desktop (which applies its layout).
std::optional<IBusEngineEntry> globalEngine(const QString& address)
{
    GDBusConnection* connection =
        g_dbus_connection_new_for_address_sync(address.toUtf8().constData(),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, nullptr);
    if (!connection)
        return std::nullopt;
    GVariant* reply = g_dbus_connection_call_sync(connection, IBUS_SERVICE_IBUS, IBUS_PATH_IBUS, IBUS_INTERFACE_IBUS,
                                                  "GetGlobalEngine", nullptr, G_VARIANT_TYPE("(v)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    std::optional<IBusEngineEntry> found;
    if (reply) {
        GVariant* serialized = nullptr;
        g_variant_get(reply, "(v)", &serialized);
        auto* desc = IBUS_ENGINE_DESC(ibus_serializable_deserialize(serialized));
        found = entryOf(desc);
        g_object_unref(desc);
        g_variant_unref(serialized);
        g_variant_unref(reply);
    }
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    return found;
}

// The engine keeps the user's layouts: it offers itself once per layout, each entry applying its layout, and once
// keeping the layout in use; every entry expands.
TEST(IBusEngineEntriesOnTheBusTest, EachLayoutHasAnEntryThatExpands)
{
    if (PrivateIBusDaemon::program().isEmpty())
        GTEST_SKIP() << "ibus-daemon is not installed";
    PrivateIBusDaemon daemon;
    ASSERT_TRUE(daemon.started());
    const QList<IBusEngineEntry> entries = IBusEngineEntries::entries(
        engineName, QStringLiteral("Lumeno Zivadari"),
        {{QStringLiteral("us"), {}}, {QStringLiteral("de"), QStringLiteral("nodeadkeys")}}, XkbLayoutCatalog::system());
    ManualScheduler scheduler;
    FakeSnippetSource snippets;
    snippets.list = {plainSnippet(QStringLiteral(";hi"), QStringLiteral("Hello"))};
    FakePasteboard pasteboard;
    IBusInputMethod::Config config {daemon.address(), engineName};
    config.entries = entries;
    IBusInputMethod engine {config};
    GateDoubles doubles;
    InputMethodExpander expander {{engine, scheduler, snippets, pasteboard, fakeExpansion(), doubles.gate}};
    ASSERT_TRUE(expander.start()) << qPrintable(engine.failure());

    QStringList names;
    for (const IBusEngineEntry& entry : entries)
        names << entry.name;
    EXPECT_EQ(
        names,
        (QStringList {engineName, engineName + QStringLiteral(":us"), engineName + QStringLiteral(":de+nodeadkeys")}));
    EXPECT_FALSE(engine.isChosen()) << "no input source chosen yet";
    for (const IBusEngineEntry& entry : entries) {
        SCOPED_TRACE(entry.name.toStdString());
        IBusClientField field(daemon.address(), IBusClientField::Toolkit::Gtk, true);
        ASSERT_TRUE(field.focusWithEngine(entry.name));
        EXPECT_EQ(globalEngine(daemon.address()), entry);
        EXPECT_TRUE(pumpUntil([&] { return engine.isChosen(); }));
        field.typeOneByOne(keysFor(QStringLiteral("say ;hi")));
        field.sync();
        EXPECT_EQ(field.textWithCaret(), QStringLiteral("say Hello|"));
    }
    EXPECT_FALSE(engine.isListed()) << "registered while running, but no component file lists it";
    expander.stop();
    EXPECT_FALSE(engine.isChosen()) << "a stopped engine is nobody's input source";
}

// Sets IBus's global engine from a connection of its own, as the desktop's input source switcher does. IBus answers
// once the engine's program has made the engine, so the main context runs meanwhile.
bool chooseGlobalEngine(const QString& address, const QString& name)
{
    GDBusConnection* connection =
        g_dbus_connection_new_for_address_sync(address.toUtf8().constData(),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, nullptr);
    if (!connection)
        return false;
    std::optional<bool> set;
    g_dbus_connection_call(
        connection, IBUS_SERVICE_IBUS, IBUS_PATH_IBUS, IBUS_INTERFACE_IBUS, "SetGlobalEngine",
        g_variant_new("(s)", name.toUtf8().constData()), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
            *static_cast<std::optional<bool>*>(data) = reply;
            if (reply)
                g_variant_unref(reply);
        },
        &set);
    pumpUntil([&] { return set.has_value(); });
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    return set.value_or(false);
}

// The desktop's input source switcher sets IBus's global engine, and IBus says so: the engine follows the notice,
// says it changed, and answers isChosen from what it was told, even while IBus itself does not answer.
TEST(IBusEngineNoticeTest, ChoosingTheEngineInIBusIsSaidAndAnsweredWithoutAskingIBus)
{
    if (PrivateIBusDaemon::program().isEmpty())
        GTEST_SKIP() << "ibus-daemon is not installed";
    PrivateIBusDaemon daemon;
    ASSERT_TRUE(daemon.started());
    IBusInputMethod engine {{daemon.address(), engineName}};
    int changes = 0;
    QObject::connect(&engine, &InputMethodEngine::changed, [&] { ++changes; });
    ASSERT_TRUE(engine.start([](const InputMethodEvent&) { return false; })) << qPrintable(engine.failure());
    EXPECT_EQ(changes, 1) << "it runs";
    EXPECT_FALSE(engine.isChosen());

    ASSERT_TRUE(chooseGlobalEngine(daemon.address(), engineName));
    EXPECT_TRUE(pumpUntil([&] { return changes > 1; })) << "IBus's notice came";
    EXPECT_TRUE(engine.isChosen());
    EXPECT_FALSE(engine.isListed()) << "registered while running, but no component file lists it";

    // A question put to IBus now would go unanswered until it timed out, and count as not chosen.
    ASSERT_EQ(kill(pid_t(daemon.pid()), SIGSTOP), 0);
    const bool chosen = engine.isChosen();
    kill(pid_t(daemon.pid()), SIGCONT);
    EXPECT_TRUE(chosen);

    const int before = changes;
    engine.stop();
    EXPECT_EQ(changes, before + 1) << "it stopped";
    EXPECT_FALSE(engine.isChosen());
}

// The engines IBus read from its component files, with their layouts, in its order.
QList<IBusEngineEntry> listedEngines(const QString& address)
{
    GDBusConnection* connection =
        g_dbus_connection_new_for_address_sync(address.toUtf8().constData(),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, nullptr);
    if (!connection)
        return {};
    GVariant* reply =
        g_dbus_connection_call_sync(connection, IBUS_SERVICE_IBUS, IBUS_PATH_IBUS, IBUS_INTERFACE_IBUS, "ListEngines",
                                    nullptr, G_VARIANT_TYPE("(av)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    QList<IBusEngineEntry> found;
    if (reply) {
        GVariantIter* descs = nullptr;
        g_variant_get(reply, "(av)", &descs);
        GVariant* serialized = nullptr;
        while (g_variant_iter_loop(descs, "v", &serialized)) {
            auto* desc = IBUS_ENGINE_DESC(ibus_serializable_deserialize(serialized));
            found.append(entryOf(desc));
            g_object_unref(desc);
        }
        g_variant_iter_free(descs);
        g_variant_unref(reply);
    }
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    return found;
}

// GNOME lists only the engines of IBus's component files (an engine registered at run time is not among them):
// the installed component file has the program print one entry per layout of the user, and IBus takes them with
// their layouts. IBus also has the program to start when a field asks for one of them.
TEST(IBusComponentFileTest, IBusListsTheEntriesTheProgramPrintsForTheUsersLayouts)
{
    if (PrivateIBusDaemon::program().isEmpty())
        GTEST_SKIP() << "ibus-daemon is not installed";
    QByteArray component = readFile(QStringLiteral(ZV_IBUS_COMPONENT));
    EXPECT_TRUE(component.contains("<exec>" ZV_INSTALL_PROGRAM "</exec>")) << "IBus starts the installed program";
    // The built program in place of the installed one.
    component.replace(ZV_INSTALL_PROGRAM, ZV_BUILT_PROGRAM);
    PrivateIBusDaemon daemon({}, {{QStringLiteral("lumeno-zivadari.xml"), component}},
                             {QStringLiteral("XKB_DEFAULT_LAYOUT=us,de"),
                              QStringLiteral("XKB_DEFAULT_VARIANT=,nodeadkeys"),
                              QStringLiteral("GSETTINGS_BACKEND=memory")});
    ASSERT_TRUE(daemon.started());
    QList<IBusEngineEntry> expected = IBusEngineEntries::entries(
        IBusEngineEntries::baseName, IBusEngineEntries::displayName,
        {{QStringLiteral("us"), {}}, {QStringLiteral("de"), QStringLiteral("nodeadkeys")}}, XkbLayoutCatalog::system());
    EXPECT_EQ(expected[1].longName, QStringLiteral("Lumeno Zivadari (English, US)"));
    EXPECT_EQ(expected[2].longName, QStringLiteral("Lumeno Zivadari (German, no dead keys)"));
    QList<IBusEngineEntry> listed = listedEngines(daemon.address());
    listed.removeIf([](const IBusEngineEntry& entry) { return !entry.name.startsWith(u"lumeno-zivadari"); });
    // IBus lists its engines in no particular order.
    const auto byName = [](const IBusEngineEntry& a, const IBusEngineEntry& b) { return a.name < b.name; };
    std::sort(listed.begin(), listed.end(), byName);
    std::sort(expected.begin(), expected.end(), byName);
    EXPECT_EQ(listed, expected);

    // The running program then finds itself listed.
    IBusInputMethod engine {{daemon.address()}};
    ASSERT_TRUE(engine.start([](const InputMethodEvent&) { return false; })) << qPrintable(engine.failure());
    EXPECT_TRUE(pumpUntil([&] { return engine.isListed(); })) << "IBus's answer came";
    engine.stop();
    EXPECT_FALSE(engine.isListed());
}

// The session's ibus-daemon may come up after the program (a login that starts it late) or restart under it (the
// user switching input sources in the desktop's settings): the engine registers each time it appears.
TEST(IBusSessionDaemonTest, TheEngineRegistersWhenIBusStartsOrRestartsLater)
{
    if (PrivateIBusDaemon::program().isEmpty())
        GTEST_SKIP() << "ibus-daemon is not installed";
    TempDir dir;
    const QString addressFile = dir.file(QStringLiteral("address"));
    qputenv("IBUS_ADDRESS_FILE", addressFile.toUtf8());
    qunsetenv("IBUS_ADDRESS");
    IBusInputMethod engine {{QString(), engineName}};
    // What isRunning answered at each of the engine's notices.
    QList<bool> runningAtEachNotice;
    QObject::connect(&engine, &InputMethodEngine::changed, [&] { runningAtEachNotice.append(engine.isRunning()); });
    EXPECT_FALSE(engine.start([](const InputMethodEvent&) { return false; }));
    for (const char* run : {"started later", "restarted"}) {
        SCOPED_TRACE(run);
        runningAtEachNotice.clear();
        {
            PrivateIBusDaemon daemon(addressFile);
            ASSERT_TRUE(daemon.started());
            EXPECT_TRUE(pumpUntil([&] { return engine.isRunning(); }));
            EXPECT_EQ(runningAtEachNotice, QList<bool> {true}) << "said as it registered";
        }
        EXPECT_TRUE(pumpUntil([&] { return !engine.isRunning(); })) << "the daemon has ended";
        EXPECT_TRUE(pumpUntil([&] { return runningAtEachNotice.size() == 2; }));
        EXPECT_EQ(runningAtEachNotice, (QList<bool> {true, false})) << "said as the daemon ended";
    }
    engine.stop();
}

} // namespace
} // namespace zv::test
