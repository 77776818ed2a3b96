// The search panel at the caret on a desktop at 2×, run by tests/e2e/run with E2E_SCALE=2 under a window manager.
#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QRect>
#include <gtest/gtest.h>

#include "AppE2E.h"
#include "E2ESupport.h"
#include "ProgramRun.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>

// Xlib last: its macros (Status, Bool, None) break Qt headers.
#include <X11/Xlib.h>

#include "EditorView.h"
#include "ForeignWindow.h"
#include "Panels.h"
#include "XConnection.h"

using namespace zv;
using namespace zv::e2e;

namespace {

// A desktop at 2× (tests/e2e/run with E2E_SCALE=2 under xfwm4): mousepad scaled by GDK_SCALE reports its caret in
// its logical pixels, half the device pixels, and the program scaled by Xft.dpi places its windows in its own.
class ScaledE2E : public AppE2E
{
};

TEST_F(ScaledE2E, SearchPanelOpensAtTheCaretOfMousepadAwayFromTheTopLeftCorner)
{
    ASSERT_EQ(qEnvironmentVariable("GDK_SCALE"), QStringLiteral("2")) << "run by tests/e2e/run with E2E_SCALE=2";
    RunningApp app;
    app.start();
    XConnection x;
    ASSERT_TRUE(x.display);
    const QString window = qEnvironmentVariable("E2E_EDITOR_WINDOW");
    const Window editorWindow = window.toULong();
    xdotool({"windowsize", "--sync", window, "1000", "700"});
    xdotool({"windowmove", "--sync", window, "1224", "676"});
    QRect placed;
    ASSERT_TRUE(waitUntil([&] {
        placed = x.geometry(editorWindow);
        return placed.left() >= 1200 && placed.top() >= 650;
    })) << placed.x()
        << "," << placed.y();

    focusEditor();
    typeText("Start ");
    ASSERT_TRUE(editor->becomes("Start "));
    const QRect reported = editor->caretRect();
    ASSERT_GT(reported.height(), 0) << "mousepad reports no caret";
    const QRect caret(reported.topLeft() * 2, reported.size() * 2);
    ASSERT_TRUE(placed.contains(caret.center())) << "mousepad reports its caret in device pixels";

    xdotool({"mousemove", "100", "100"});
    ASSERT_TRUE(openPanel(x, searchKeys(), searchTitle)) << "the search hot key opened no panel";
    const std::optional<Window> panel = mappedWindow(searchTitle);
    ASSERT_TRUE(panel);
    // The panel opens below the caret, or above it where the screen has no room below; on a busy machine the caret
    // can come after the panel opened at the mouse, and it then moves the panel.
    const auto nearTheCaret = [&](const QRect& at) {
        const int gap = std::min(std::abs(at.top() - (caret.bottom() + 1)), std::abs(caret.top() - (at.bottom() + 1)));
        return std::abs(at.left() - caret.left()) <= 40 && gap <= 40;
    };
    QRect frame;
    EXPECT_TRUE(waitUntil([&] { return nearTheCaret(frame = x.geometry(*panel)); }))
        << "panel at " << frame.x() << "," << frame.y() << " to " << frame.right() << "," << frame.bottom()
        << ", the caret at " << caret.x() << "," << caret.y() << " to " << caret.right() << "," << caret.bottom();
    EXPECT_EQ(frame.size(), QSize(2 * 520, 2 * 360)) << "the program at 2×";
    xdotool({"key", "Escape"});
    EXPECT_TRUE(panelGone(x, searchTitle));
}

// A window of a mixed desktop, where it lies in device pixels, and how many device pixels make one of the pixels in
// which its toolkit reports its caret.
struct ScaledWindow
{
    const char* name;
    QString window;
    qint64 pid;
    QRect place;
    double devicePerReported;
};

// Moves `target` to its place and waits until the window system has it there: the window manager puts the frame at
// the corner asked for and the window inside it, and keeps a window no smaller than its toolkit allows. Where the
// window lies; nothing when it did not get there.
std::optional<QRect> placeWindow(const XConnection& x, const ScaledWindow& target)
{
    const QString width = QString::number(target.place.width()), height = QString::number(target.place.height());
    if (QProcess::execute("xdotool", {"windowsize", "--sync", target.window, width, height}) != 0 ||
        QProcess::execute("xdotool",
                          {"windowmove", "--sync", target.window, QString::number(target.place.x()),
                           QString::number(target.place.y())}) != 0)
        return std::nullopt;
    QRect placed;
    const bool there = waitUntil([&] {
        placed = x.geometry(target.window.toULong());
        return (placed.topLeft() - target.place.topLeft()).manhattanLength() <= 100 &&
            placed.width() >= target.place.width() && placed.height() >= target.place.height();
    });
    if (!there) {
        ADD_FAILURE() << target.name << " at " << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                      << placed.height();
        return std::nullopt;
    }
    return placed;
}

// The 2× desktop with programs at other scales beside mousepad: the Qt programs of a distribution built on Qt 5
// (and Qt 6 ones with its scaling switched off) take nothing from the screen's resolution but their fonts and draw
// at 1×, reporting device pixels, while Qt 6 scales itself by Xft.dpi to 2× and reports its own logical pixels, as
// GTK does. The panel opens at the caret of whichever window has the keyboard, each in turn.
TEST_F(ScaledE2E, SearchPanelOpensAtTheCaretOfGtkAndQtWindowsAtDifferentScalesSideBySide)
{
    ASSERT_EQ(qEnvironmentVariable("GDK_SCALE"), QStringLiteral("2")) << "run by tests/e2e/run with E2E_SCALE=2";
    RunningApp app;
    app.start();
    XConnection x;
    ASSERT_TRUE(x.display);
    const QString qtField = QCoreApplication::applicationDirPath() + "/e2e_qt_field";
    ForeignWindow qtAt1(qtField, {}, {"QT_ENABLE_HIGHDPI_SCALING=0", "QT_SCALE_FACTOR=1", "QT_IM_MODULE=compose"});
    ASSERT_TRUE(qtAt1.isFocused()) << "the Qt field at 1× did not open";
    ForeignWindow qtAt2(qtField, {}, {"QT_ENABLE_HIGHDPI_SCALING=1", "QT_IM_MODULE=compose"});
    ASSERT_TRUE(qtAt2.isFocused()) << "the Qt field at 2× did not open";
    // Side by side, each caret far enough from the screen's right edge for the panel to line up with it.
    const ScaledWindow windows[] = {
        {"mousepad (GTK at 2×)", qEnvironmentVariable("E2E_EDITOR_WINDOW"),
         qEnvironmentVariable("E2E_EDITOR_PID").toLongLong(), QRect(680, 860, 1000, 700), 2},
        {"Qt field at 1×", qtAt1.window(), qtAt1.pid(), QRect(1320, 150, 900, 500), 1},
        {"Qt field at 2×", qtAt2.window(), qtAt2.pid(), QRect(160, 200, 1100, 500), 2},
    };
    QList<QRect> places;
    for (const ScaledWindow& target : windows) {
        const std::optional<QRect> placed = placeWindow(x, target);
        ASSERT_TRUE(placed) << target.name << " did not move to its place";
        places << *placed;
    }

    for (int i = 0; i < int(std::size(windows)); ++i) {
        const ScaledWindow& target = windows[i];
        SCOPED_TRACE(target.name);
        focusWindow(target.window);
        Editor field;
        ASSERT_TRUE(waitUntil([&] { return field.find(target.pid); })) << "no text field on the accessibility bus";
        typeText(" at ");
        ASSERT_TRUE(waitUntil([&] { return field.text().endsWith(" at "); })) << field.text().toStdString();
        const QRect reported = field.caretRect();
        ASSERT_GT(reported.height(), 0) << "no caret reported";
        const QRect caret(reported.topLeft() * target.devicePerReported, reported.size() * target.devicePerReported);
        ASSERT_TRUE(places[i].contains(caret.center())) << "the caret at " << caret.x() << "," << caret.y()
                                                        << " lies outside the window: not in the pixels expected";

        // The pointer in the bottom left corner, where a panel opened at it lies far from every caret.
        xdotool({"mousemove", "40", "1560"});
        ASSERT_TRUE(openPanel(x, searchKeys(), searchTitle)) << "the search hot key opened no panel";
        const std::optional<Window> panel = mappedWindow(searchTitle);
        ASSERT_TRUE(panel);
        // Below the caret, or above it where the screen has no room below; the caret can come after the panel
        // opened at the mouse, and then moves it.
        const auto nearTheCaret = [&](const QRect& at) {
            const int gap =
                std::min(std::abs(at.top() - (caret.bottom() + 1)), std::abs(caret.top() - (at.bottom() + 1)));
            return std::abs(at.left() - caret.left()) <= 40 && gap <= 40;
        };
        QRect frame;
        EXPECT_TRUE(waitUntil([&] { return nearTheCaret(frame = x.geometry(*panel)); }))
            << "panel at " << frame.x() << "," << frame.y() << " to " << frame.right() << "," << frame.bottom()
            << ", the caret at " << caret.x() << "," << caret.y() << " to " << caret.right() << "," << caret.bottom();
        xdotool({"key", "Escape"});
        ASSERT_TRUE(panelGone(x, searchTitle));
    }
}

} // namespace
