// A large import while the user types on in another application, run by tests/e2e/run under a window manager.
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

#include "AppE2E.h"
#include "E2ESupport.h"
#include "ProgramRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

// Xlib and libatspi last: Xlib's macros (Status, Bool, None) break Qt headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <atspi/atspi.h>

#include "AccessibleControls.h"
#include "EditorView.h"
#include "OtherKeyboard.h"
#include "TrayMenu.h"
#include "XConnection.h"
#include "XWindows.h"

using namespace zv;
using namespace zv::e2e;

namespace {

// A user who imports a large CSV file goes back to another application at once and types on, at their own speeds,
// until the file's snippets are in the library and saved: every key and every expansion typed while the file is read
// and its snippets are put into the library arrives in the editor, in order. The session has no notification server,
// so the result is kept until the user comes back to the program's window: no alert takes the keyboard meanwhile,
// and it comes, once, when the user does. Run under a window manager (see tests/e2e/CMakeLists.txt).
// E2E_IMPORT_ROWS sets the file's size. Run on request (--gtest_also_run_disabled_tests) until the abbreviation
// trie is no longer built on the main thread when the imported library is taken in.
class ImportE2E : public AppE2E
{
};

// One stretch of typing, a key every `msPerKey`.
struct Burst
{
    QString keys;
    int msPerKey;
};

// Words at ordinary speeds, and right after each abbreviation a burst typed straight on, as a fast typist does.
const QList<Burst> typingRound {
    {"we type on ", 90}, {";thx", 60},       {" and on ", 12}, {"slowly ", 160}, {";thx", 25},
    {"x ", 8},           {"then more ", 45}, {";thx", 110},    {" ", 20},
};

TEST_F(ImportE2E, EveryKeyTypedWhileALargeImportIsAppliedArrivesInOrder)
{
    const int rows =
        qEnvironmentVariableIsSet("E2E_IMPORT_ROWS") ? qEnvironmentVariableIntValue("E2E_IMPORT_ROWS") : 200000;
    RunningApp app;
    app.start();
    const QString file = app.home() + "/large.csv";
    QByteArray csv = "abbreviation,name,text\n";
    for (int i = 0; i < rows; ++i)
        csv += QStringLiteral(";imp%1,Row %1,\"Dear customer,\nthank you for order %1.\"\n").arg(i).toUtf8();
    ASSERT_TRUE(writeFile(file, csv));
    csv.clear();
    OtherKeyboard keyboard;
    ASSERT_TRUE(keyboard.isAvailable());
    const XConnection x;
    const Window editorWindow = qEnvironmentVariable("E2E_EDITOR_WINDOW").toULong();

    const QString settings = openSettingsFromTheTray(app);
    ASSERT_FALSE(settings.isEmpty()) << "no settings window";
    focusWindow(settings);
    settle(300);
    xdotool({"key", "ctrl+shift+i"});
    ASSERT_TRUE(waitUntil([&] { return !windowNamed(app.pid(), "Import Zivadari").isEmpty(); }, 10000))
        << "no file chooser";
    settle(500);
    typeText(file);
    xdotool({"key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return windowNamed(app.pid(), "Import Zivadari").isEmpty(); }, 10000))
        << "the file chooser stayed open";
    const auto chosen = std::chrono::steady_clock::now();
    const QStringList before = visibleWindows(app.pid());
    focusEditor();
    ASSERT_TRUE(x.hasFocus(editorWindow)) << "the editor did not get the keyboard";

    // Typed key by key while the editor has the keyboard: nothing of the program may take it.
    QString typed;
    const auto type = [&](const Burst& burst) {
        const auto start = std::chrono::steady_clock::now();
        for (qsizetype i = 0; i < burst.keys.size(); ++i) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(burst.msPerKey * i));
            if (!x.hasFocus(editorWindow))
                return false;
            const QChar c = burst.keys[i];
            keyboard.tap(c == ' ' ? XK_space : c == ';' ? XK_semicolon : KeySym(c.toLatin1()));
            typed += c;
        }
        return true;
    };
    const auto expected = [&] { return QString(typed).replace(";thx", thanks); };
    // The saved library holds the imported rows once the import was taken in: some 40 bytes a row at least.
    const auto imported = [&] { return QFileInfo(app.libraryPath()).size() > qint64(rows) * 40; };
    const QString alertText = QStringLiteral("%1 snippets imported").arg(rows);
    bool focused = true;
    bool importDone = false;
    int rounds = 0;
    int roundsAfter = 0;
    double slowestRound = 0;
    const QDeadlineTimer deadline(180000);
    // A round more once the import is in: the keys typed right after it arrive too.
    while (focused && roundsAfter < 1 && !deadline.hasExpired()) {
        for (qsizetype i = 0; i < typingRound.size() && focused; ++i)
            focused = type(typingRound[i]);
        ++rounds;
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_TRUE(editor->becomes(expected(), 20000))
            << "round " << rounds << " typed \"" << typed.toStdString() << "\", the editor has \""
            << editor->text().toStdString() << "\"";
        slowestRound = std::max(
            slowestRound, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
        if (importDone)
            ++roundsAfter;
        importDone = importDone || imported();
    }
    const double typingSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - chosen).count();
    ASSERT_TRUE(importDone) << "the import was not saved after " << typingSeconds << " s of typing";
    EXPECT_TRUE(focused) << "the editor lost the keyboard while the user typed in it";
    EXPECT_EQ(newWindow(app.pid(), before, 0), QString()) << "a window of the program opened while the user typed";
    std::printf("e2e: typed %lld keys (%lld expansions) in %d rounds over %.1f s while %d rows were imported; the "
                "slowest round arrived %.0f ms after its last key\n",
                qint64(typed.size()), qint64(typed.count(";thx")), rounds, typingSeconds, rows, slowestRound);
    std::fflush(stdout);
    EXPECT_EQ(editor->text(), expected());

    // The user comes back to the settings window: the result comes then, once.
    focusWindow(settings);
    const auto alertShown = [&] {
        AtspiAccessible* alert = accessibleNamed(app.pid(), alertText, ATSPI_ROLE_LABEL);
        if (alert)
            g_object_unref(alert);
        return alert != nullptr;
    };
    ASSERT_TRUE(waitUntil(alertShown, 10000)) << accessibleApplications(app.pid()).toStdString();
    const QString alertWindow = newWindow(app.pid(), before);
    ASSERT_FALSE(alertWindow.isEmpty()) << "the alert is no window of its own";
    focusWindow(alertWindow);
    xdotool({"key", "Return"});
    EXPECT_TRUE(waitUntil([&] { return !alertShown(); }, 10000)) << "the alert did not close";
    settle(1500);
    EXPECT_FALSE(alertShown()) << "the result was shown again";
}

} // namespace
