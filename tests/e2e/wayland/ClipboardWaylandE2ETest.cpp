// The clipboard history of the real program on a Wayland desktop: copies made by a native Wayland client
// (wl-copy) while the program has no window with the keyboard are recorded, read back from the history's files
// with the session keyring's key, as the program itself reads them. Run by tests/e2e/wayland/run.
//
//   e2e_wayland_clipboard PATH-TO-lumeno-zivadari
#include "../HistoryProgram.h"
#include "SwayWindows.h"
#include "core/QtScheduler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdio>

using namespace zv;
using namespace zv::e2e;

namespace {

// A copy in a native Wayland client, as a user's copy elsewhere reaches the compositor.
void copyOnWayland(const QString& text)
{
    ASSERT_EQ(QProcess::execute("wl-copy", {text}), 0);
}

} // namespace

TEST(WaylandClipboardE2E, CopiesInNativeClientsAreRecordedWithoutTheFocus)
{
    QtScheduler scheduler;
    DesktopPlatform platform(scheduler); // the keyring and the cipher the program uses
    HistoryProgram program(platform);
    copyOnWayland("on the clipboard before the start");
    ASSERT_NO_FATAL_FAILURE(program.start());
    // A native Wayland GTK editor that takes the keyboard, as the window the user works in.
    SwayClient editor("mousepad", {"--disable-server"}, {{"GTK_IM_MODULE", "gtk-im-context-simple"}});
    const std::optional<QString> problem = editor.start();
    ASSERT_FALSE(problem) << "mousepad: " << problem->toStdString();
    ASSERT_TRUE(editor.focus()) << "mousepad did not take the keyboard on sway";

    const QStringList copies = {"First copy on Wayland", QString::fromUtf8("Zweite Kopie: Grüße")};
    for (const QString& text : copies) {
        ASSERT_FALSE(swayHasWindow(swayWindowTree(), program.pid(), true)) << "the program has the keyboard";
        copyOnWayland(text);
        QElapsedTimer recording;
        recording.start();
        EXPECT_TRUE(waitUntil([&] { return program.recordedTexts().value(0) == text; }, 10000))
            << program.recordedTexts().join(" | ").toStdString();
        std::printf("recorded %lld ms after the copy (read back from the files)\n", recording.elapsed());
    }
    EXPECT_EQ(program.recordedTexts(), QStringList({copies[1], copies[0]}));
}

int main(int argc, char** argv)
{
    return programTestMain(argc, argv);
}
