#include "editor/LibraryFiles.h"

#include "EditorFixture.h"
#include "library/SnippetImportExport.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QWidget>

#include <optional>

using namespace zv;
using namespace zv::test;

namespace {

class LibraryFilesTest : public EditorFixture
{
protected:
    // Writes a file that holds no snippets, or a CSV of one snippet, and returns its path.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Imports the file and waits until its result was told, in an alert or on the desktop.
    void importAndWait(const ImportReportOnDesktop& onDesktop,
                       const QString& path = QStringLiteral("not snippets.json"), UserIsElsewhere elsewhere = {})
    {
        const int toldBefore = onDesktopCalls;
        const std::size_t shownBefore = dialogs.shown.size();
        const QString file = path.endsWith(QLatin1String(".csv")) ? writeFile(path, "abbreviation,name,text\n;a,A,a\n")
                                                                  : writeFile(path, "not a snippet file");
        LibraryFiles::importPath(*store, dialogs, file, nullptr, onDesktop, std::move(elsewhere));
        test::waitUntil([&] { return dialogs.shown.size() != shownBefore || onDesktopCalls != toldBefore; }, 30'000);
    }

    // A desktop that has no notification server: it shows nothing, and says so.
    ImportReportOnDesktop noServer()
    {
        return [this](const ImportReport&, std::function<void(bool)> answer) {
            ++onDesktopCalls;
            answer(false);
        };
    }

    // Runs what the event loop has for a while, as the program does while the user types elsewhere.
    static void runEvents()
    {
        const QDeadlineTimer deadline(200);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // The user comes back to a window of the program.
    static void activate(QWidget& window)
    {
        window.show();
        QApplication::setActiveWindow(&window);
        runEvents();
    }

    void TearDown() override
    {
        QApplication::setActiveWindow(nullptr);
        EditorFixture::TearDown();
    }

    QStringList alerts() const
    {
        QStringList messages;
        for (const auto& shown : dialogs.shown) {
            EXPECT_EQ(shown.kind, "inform");
            messages << shown.message;
        }
        return messages;
    }

    int onDesktopCalls = 0;
};

} // namespace

// An import runs beside the main thread, and the user may have gone on to another app meanwhile: its result then
// comes as a desktop notification rather than as an alert that breaks into that app. It stays an alert where a
// window of the program is active.
TEST_F(LibraryFilesTest, ResultOfAnImportEndingInTheBackgroundIsToldOnTheDesktop)
{
    const struct
    {
        const char* name;
        bool windowActive;
        bool notified;
        bool alert;
    } cases[] = {
        {"no window of the program active", false, true, false},
        {"a window of the program active", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        onDesktopCalls = 0;
        QWidget window;
        if (c.windowActive) {
            window.show();
            QApplication::setActiveWindow(&window);
        }
        std::optional<ImportReport> told;
        importAndWait([&](const ImportReport& report, std::function<void(bool)> answer) {
            ++onDesktopCalls;
            told = report;
            answer(true);
        });
        runEvents();
        EXPECT_EQ(onDesktopCalls, c.notified ? 1 : 0);
        ASSERT_EQ(dialogs.shown.size(), c.alert ? 1u : 0u);
        if (told) {
            EXPECT_FALSE(told->ok);
            EXPECT_FALSE(told->message.isEmpty());
        }
        if (c.alert) {
            EXPECT_EQ(dialogs.shown.front().kind, "inform");
        }
        QApplication::setActiveWindow(nullptr);
    }
}

// Where the desktop cannot show a notification, an alert opened while the user types in another app would take
// its keyboard: the result waits until the user comes back to one of the program's windows, and is shown once.
TEST_F(LibraryFilesTest, ResultTheDesktopCannotTellWaitsUntilTheUserComesBack)
{
    importAndWait(noServer());
    ASSERT_EQ(onDesktopCalls, 1);
    runEvents();
    EXPECT_TRUE(dialogs.shown.empty()) << "an alert opened while the user was elsewhere";

    QWidget window;
    activate(window);
    EXPECT_EQ(alerts(), QStringList {SnippetImportExport::report(Failure {QString()}, {}).message});

    QApplication::setActiveWindow(nullptr);
    runEvents();
    activate(window);
    EXPECT_EQ(dialogs.shown.size(), 1u) << "the result was shown again";
}

// No window of the program is active for a moment after its file chooser closes, with nothing else in front: the
// user is still with the program, and the result is shown at once. Only another application in front keeps it.
TEST_F(LibraryFilesTest, OnlyAnotherApplicationInFrontKeepsTheResult)
{
    QApplication::setActiveWindow(nullptr);
    importAndWait(noServer(), QStringLiteral("not snippets.json"), [] { return false; });
    EXPECT_EQ(dialogs.shown.size(), 1u) << "the result waited though nothing else was in front";

    importAndWait(noServer(), QStringLiteral("not snippets.json"), [] { return true; });
    runEvents();
    EXPECT_EQ(dialogs.shown.size(), 1u) << "an alert opened while another application was in front";
    QWidget window;
    activate(window);
    EXPECT_EQ(dialogs.shown.size(), 2u);
}

// Two imports that end while the user is away are both told when the user comes back, one alert each, in the order
// they ended; an import that ends once the user is back is told at once, after those.
TEST_F(LibraryFilesTest, EveryResultKeptWhileTheUserWasAwayIsShownOnReturnInOrder)
{
    importAndWait(noServer(), QStringLiteral("not snippets.json"));
    importAndWait(noServer(), QStringLiteral("one.csv"));
    ASSERT_EQ(onDesktopCalls, 2);
    runEvents();
    EXPECT_TRUE(dialogs.shown.empty());

    QWidget window;
    activate(window);
    const QString failed = SnippetImportExport::report(Failure {QString()}, {}).message;
    ImportResult one;
    one.imported = 1;
    const QString oneImported = SnippetImportExport::report(one, {}).message;
    EXPECT_EQ(alerts(), (QStringList {failed, oneImported}));

    importAndWait(noServer(), QStringLiteral("not snippets.json"));
    EXPECT_EQ(alerts(), (QStringList {failed, oneImported, failed}));
}
