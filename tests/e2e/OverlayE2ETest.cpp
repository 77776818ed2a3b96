// The insertion overlay on a real X server with a compositing manager (xcompmgr, started by tests/e2e/run) over
// mousepad, found through AT-SPI: its window appears at the caret, see-through and click-through, and goes away
// when the effect has played.
#include "core/QtScheduler.h"
#include "expansion/CaretLocator.h"
#include "expansion/ExpansionAnimations.h"
#include "expansion/ExpansionOverlay.h"
#include "expansion/OverlayLayout.h"
#include "expansion/OverlayPanel.h"
#include "expansion/OverlayView.h"
#include "platform/desktop/DesktopPlatform.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

// Xlib last: its macros (Status, Bool, None) break Qt headers.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

using namespace zv;
using test::waitUntil;

namespace {

const QString abbreviation = QStringLiteral(";kr");
const QString snippet = QStringLiteral("Kind regards,\nAda Lovelace");

xcb_connection_t* connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

Display* display()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
}

// What the X server itself says about a window.
struct ServerWindow
{
    bool viewable = false;
    bool overrideRedirect = false;
    int depth = 0;
    QRect geometry; // root coordinates
    int inputRectangles = -1;
};

ServerWindow serverWindow(xcb_window_t window)
{
    ServerWindow result;
    xcb_connection_t* c = connection();
    if (auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr)) {
        result.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        result.overrideRedirect = attributes->override_redirect;
        std::free(attributes);
    }
    auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!geometry)
        return result;
    result.depth = geometry->depth;
    if (auto* root =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, geometry->root, 0, 0), nullptr)) {
        result.geometry = QRect(root->dst_x, root->dst_y, geometry->width, geometry->height);
        std::free(root);
    }
    std::free(geometry);
    int count = 0, ordering = 0;
    XRectangle* rectangles = XShapeGetRectangles(display(), window, ShapeInput, &count, &ordering);
    result.inputRectangles = count;
    if (rectangles)
        XFree(rectangles);
    return result;
}

// "Hello ;kr" typed into the editor that tests/e2e/run keeps focused.
struct Field
{
    AtspiQueries& queries;

    bool typeAbbreviation()
    {
        if (!queries.isAvailable())
            return false;
        QProcess::execute(QStringLiteral("xdotool"), {"key", "--clearmodifiers", "ctrl+a", "BackSpace"});
        QProcess::execute(QStringLiteral("xdotool"), {"type", "--delay", "10", "Hello ;kr"});
        return waitUntil([this] { return CaretInfo::locate(queries, abbreviation).has_value(); });
    }
};

// Shows the glide until the overlay found the caret. The overlay gives up when the caret answer takes 0.3 s or more,
// which a loaded machine (CI, parallel builds) can cause now and then; that is the overlay working as meant, so it is
// tried a few times. `clock`, where given, starts again with each try.
bool showUntilLocated(ExpansionOverlay& overlay, QElapsedTimer* clock = nullptr)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (clock)
            clock->start();
        overlay.show(ExpansionEffect::Glide, snippet, abbreviation);
        if (waitUntil([&] { return overlay.current() != nullptr; }, 1000))
            return true;
    }
    return false;
}

} // namespace

TEST(OverlayE2E, CompositingManagerIsSeen)
{
    // xcompmgr, started by tests/e2e/run, takes its selection a moment after it starts.
    EXPECT_TRUE(waitUntil([] { return X11Compositor().isActive(); })) << "tests/e2e/run starts xcompmgr";
}

TEST(OverlayE2E, GlideShowsAWindowAtTheCaretAndRemovesItWhenPlayed)
{
    QtScheduler scheduler;
    DesktopPlatform platform(scheduler);
    const X11Compositor& compositor = platform.compositor();
    ASSERT_TRUE(waitUntil([&] { return compositor.isActive(); }));
    // mousepad away from the top left corner, where a caret at half its place would still lie in its window.
    QProcess::execute(QStringLiteral("xdotool"),
                      {"windowmove", "--sync", qEnvironmentVariable("E2E_EDITOR_WINDOW"), "300", "200"});
    Field field {platform.queries()};
    ASSERT_TRUE(field.typeAbbreviation());
    const auto found = CaretInfo::locate(field.queries, abbreviation);
    ASSERT_TRUE(found);
    // mousepad has the keyboard: its window tells the pixels it reports in (GTK's own at GDK_SCALE=2).
    const CaretSpace space = CaretSpace::ofDesktop(&platform.windowFocus());
    ASSERT_TRUE(space.focusedWindow());
    const auto placed = ExpansionOverlay::windowCaret(*found, space, space.sourceScale(found->window));
    ASSERT_TRUE(placed) << "the caret lies outside mousepad's window";
    const CaretInfo caret = *placed;
    // The window system's geometry is in device pixels, this program's in its own logical ones.
    const double ratio = qGuiApp->primaryScreen()->devicePixelRatio();

    const QImage before = qGuiApp->primaryScreen()->grabWindow(0).toImage();
    ExpansionOverlay overlay(field.queries, scheduler, compositor, nullptr, &platform.windowFocus());
    QElapsedTimer clock;
    ASSERT_TRUE(showUntilLocated(overlay, &clock)) << "caret not found in time";
    QPointer<OverlayPanel> panel = overlay.current();
    const xcb_window_t window = xcb_window_t(panel->view().winId());
    ASSERT_TRUE(waitUntil([&] { return serverWindow(window).viewable; }, 1000));
    const ServerWindow shown = serverWindow(window);
    const qint64 shownAt = clock.elapsed();

    // The frame around the caret line: a margin left, above and below, the margin and a room for effects right.
    const double lineHeight = caret.start.height();
    const double margin = std::max(120 * lineHeight / 30, 40.0);
    const double rightRoom = std::max(300 * lineHeight / 30, 80.0);
    const auto& metrics = panel->view().scene().metrics;
    const QRectF frame(caret.lineStartX - margin, caret.start.top() - margin,
                       metrics.contentWidth() + margin + rightRoom, 2 * lineHeight + 2 * margin);
    SCOPED_TRACE(QStringLiteral("caret %1,%2 %3x%4 line from %5")
                     .arg(caret.start.x())
                     .arg(caret.start.y())
                     .arg(caret.start.width())
                     .arg(lineHeight)
                     .arg(caret.lineStartX)
                     .toStdString());
    const QPoint topLeft(int(std::floor(frame.x())), int(std::floor(frame.y())));
    EXPECT_EQ(shown.geometry.topLeft(), topLeft * ratio);
    EXPECT_NEAR(shown.geometry.width(), frame.width() * ratio, 1.01 * ratio);
    EXPECT_NEAR(shown.geometry.height(), frame.height() * ratio, 1.01 * ratio);
    EXPECT_EQ(panel->view().origin(), frame.topLeft() - QPointF(topLeft) + QPointF(margin, margin));
    // The drawn line starts where mousepad's does on the screen: GTK reports it in its own pixels, GDK_SCALE of them
    // to a device pixel.
    const double toolkitScale = std::max(1, qEnvironmentVariableIntValue("GDK_SCALE"));
    const QPointF drawnLine = QPointF(shown.geometry.topLeft()) + panel->view().origin() * ratio;
    EXPECT_NEAR(drawnLine.x(), found->lineStartX * toolkitScale, ratio);
    EXPECT_NEAR(drawnLine.y(), found->start.top() * toolkitScale, ratio);
    EXPECT_EQ(shown.depth, 32) << "a see-through window needs an alpha channel";
    EXPECT_TRUE(shown.overrideRedirect) << "no window manager may move or focus it";
    EXPECT_EQ(shown.inputRectangles, 0) << "clicks must pass through";
    EXPECT_FALSE(panel->view().isActiveWindow());

    // What the user sees half way, kept next to the test program for a look.
    waitUntil([&] { return !panel || panel->view().progress() >= 0.5; }, 1000);
    const QImage during = qGuiApp->primaryScreen()->grabWindow(0).toImage();
    during.save(QCoreApplication::applicationDirPath() + "/overlay-glide.png");
    // Inside the window but away from the text, the other application still shows through.
    const QPoint corner = shown.geometry.topLeft() + QPoint(3, 3);
    EXPECT_EQ(during.pixel(corner), before.pixel(corner)) << "the window is not see-through";

    // Gone once played: the window unmapped and nothing playing any more.
    const double duration = ExpansionAnimations::duration(ExpansionEffect::Glide);
    ASSERT_TRUE(waitUntil([&] { return overlay.current() == nullptr; }, 3000));
    const qint64 endedAt = clock.elapsed();
    EXPECT_GE(endedAt, qint64(duration * 1000)) << "shown at " << shownAt << " ms";
    EXPECT_TRUE(waitUntil([&] { return !panel || !serverWindow(window).viewable; }, 1000));
}

// A Qt 6 text field (e2e_qt_field) beside mousepad, at a scale of its own, focused and away from the top left.
class QtField
{
public:
    QtField(const QStringList& environment, QPoint at)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& entry : environment)
            env.insert(entry.section('=', 0, 0), entry.section('=', 1));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationDirPath() + "/e2e_qt_field", QStringList());
        if (!m_process.waitForStarted(5000))
            return;
        QProcess search;
        search.start(
            "timeout",
            {"20", "xdotool", "search", "--sync", "--onlyvisible", "--pid", QString::number(m_process.processId())});
        search.waitForFinished(25000);
        m_window = QString::fromUtf8(search.readAllStandardOutput()).section('\n', 0, 0).trimmed();
        m_ready = !m_window.isEmpty() &&
            QProcess::execute(
                "xdotool", {"windowmove", "--sync", m_window, QString::number(at.x()), QString::number(at.y())}) == 0 &&
            QProcess::execute("xdotool", {"windowfocus", "--sync", m_window}) == 0;
    }
    ~QtField()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
        QProcess::execute("xdotool", {"windowfocus", "--sync", qEnvironmentVariable("E2E_EDITOR_WINDOW")});
    }

    bool isReady() const { return m_ready; }
    QRect geometry() const { return serverWindow(xcb_window_t(m_window.toULong())).geometry; }

private:
    QProcess m_process;
    QString m_window;
    bool m_ready = false;
};

// Qt fields beside mousepad at 2×: one that does not scale itself (as Qt 5 programs and Qt 6 ones with scaling off
// draw on this desktop) and reports device pixels, and one that scales itself by Xft.dpi and reports its own
// logical pixels, as mousepad does. The drawn line starts where each field's own line does.
TEST(OverlayE2E, GlideLineStartsAtTheCaretLineOfQtFieldsAtEitherScale)
{
    QtScheduler scheduler;
    DesktopPlatform platform(scheduler);
    const X11Compositor& compositor = platform.compositor();
    ASSERT_TRUE(waitUntil([&] { return compositor.isActive(); }));
    const double ratio = qGuiApp->primaryScreen()->devicePixelRatio();
    const QRect screen(qGuiApp->primaryScreen()->geometry().topLeft(),
                       qGuiApp->primaryScreen()->geometry().size() * ratio);
    const struct
    {
        const char* name;
        QStringList environment;
        QPoint at;
        double devicePerReported;
    } fields[] = {
        {"Qt at 1×",
         {"QT_ENABLE_HIGHDPI_SCALING=0", "QT_SCALE_FACTOR=1", "QT_IM_MODULE=compose"},
         QPoint(screen.width() * 7 / 16, screen.height() / 2),
         1},
        {"Qt scaled by the screen",
         {"QT_ENABLE_HIGHDPI_SCALING=1", "QT_IM_MODULE=compose"},
         QPoint(screen.width() / 12, screen.height() * 9 / 16),
         ratio},
    };
    for (const auto& target : fields) {
        SCOPED_TRACE(target.name);
        QtField qt(target.environment, target.at);
        ASSERT_TRUE(qt.isReady()) << "the Qt field did not open at its place with the keyboard";
        Field field {platform.queries()};
        ASSERT_TRUE(field.typeAbbreviation()) << "the abbreviation was not found in the Qt field";
        const auto found = CaretInfo::locate(field.queries, abbreviation);
        ASSERT_TRUE(found);
        const double scale = target.devicePerReported;
        ASSERT_TRUE(qt.geometry().contains((found->start.center() * scale).toPoint()))
            << "the caret at " << found->start.x() << "," << found->start.y()
            << " lies outside the field: not in the pixels expected";

        ExpansionOverlay overlay(field.queries, scheduler, compositor, nullptr, &platform.windowFocus());
        ASSERT_TRUE(showUntilLocated(overlay)) << "caret not found in time";
        QPointer<OverlayPanel> panel = overlay.current();
        const xcb_window_t window = xcb_window_t(panel->view().winId());
        ASSERT_TRUE(waitUntil([&] { return serverWindow(window).viewable; }, 1000));
        const QPointF drawnLine = QPointF(serverWindow(window).geometry.topLeft()) + panel->view().origin() * ratio;
        EXPECT_NEAR(drawnLine.x(), found->lineStartX * scale, ratio);
        EXPECT_NEAR(drawnLine.y(), found->start.top() * scale, ratio);
        ASSERT_TRUE(waitUntil([&] { return overlay.current() == nullptr; }, 3000));
    }
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
