#include "editor/LibraryFiles.h"

#include "EditorFixture.h"
#include "library/SnippetImportExport.h"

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
    // Imports a file that holds no snippets and waits until its result was told, in an alert or on the desktop.
    void importAndWait(const ImportReportOnDesktop& onDesktop)
    {
        const QString path = dir.file(QStringLiteral("not snippets.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a snippet file");
        file.close();
        LibraryFiles::importPath(*store, dialogs, path, nullptr, onDesktop);
        const QDeadlineTimer deadline(30'000);
        while (dialogs.shown.empty() && onDesktopCalls == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }

    int onDesktopCalls = 0;
};

} // namespace

// An import runs beside the main thread, and the user may have gone on to another app meanwhile: its result then
// comes as a desktop notification rather than as an alert that breaks into that app. It stays an alert where a
// window of the program is active, and where the desktop shows no notifications.
TEST_F(LibraryFilesTest, ResultOfAnImportEndingInTheBackgroundIsToldOnTheDesktop)
{
    const struct
    {
        const char* name;
        bool windowActive;
        bool desktopShows;
        bool notified;
        bool alert;
    } cases[] = {
        {"no window of the program active", false, true, true, false},
        {"no notification server", false, false, true, true},
        {"a window of the program active", true, true, false, true},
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
            answer(c.desktopShows);
        });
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
