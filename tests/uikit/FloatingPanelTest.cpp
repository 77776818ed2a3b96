#include "uikit/FloatingPanel.h"
#include "KitFixture.h"
#include "support/FakeWindowFocus.h"
#include "uikit/PanelRowDelegate.h"

#include <QApplication>
#include <QImage>
#include <QStandardItemModel>
#include <QTest>

using namespace zv;
using namespace zv::test;

namespace {

using FloatingPanelTest = KitTest;
using WindowId = WindowFocus::WindowId;

} // namespace

TEST_F(FloatingPanelTest, GivesTheKeyboardBackWhenDismissedButNotWhenAnotherWindowIsChosen)
{
    FakeWindowFocus focus;
    FloatingPanel panel({520, 360}, &focus);
    EXPECT_TRUE(panel.windowFlags() & Qt::Tool);
    EXPECT_TRUE(panel.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(panel.windowFlags() & Qt::WindowStaysOnTopHint);

    panel.present({40, 50});
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.pos(), QPoint(40, 50));
    EXPECT_EQ(panel.previousWindow(), WindowId(0x2a00005));

    QTest::keyClick(&panel, Qt::Key_Escape);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(focus.activated, std::vector<WindowId> {0x2a00005});

    // The user activates another window: the panel steps aside and leaves the keyboard where the user put it.
    panel.present({40, 50});
    QApplication::setActiveWindow(&panel);
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(focus.activated.size(), 1u);
}

// A window manager places a window on a workspace when it maps it and forgets that placement when it is hidden: the
// panel asks for every desktop after each showing, never before the first.
TEST_F(FloatingPanelTest, AsksForEveryDesktopOnceShownOnEachShowing)
{
    FakeWindowFocus focus;
    FloatingPanel panel({200, 100}, &focus);
    std::vector<bool> visibleWhenAsked;
    focus.askedForAllDesktops = [&](WindowId) { visibleWhenAsked.push_back(panel.isVisible()); };
    panel.present({0, 0});
    panel.dismiss();
    panel.present({10, 10});
    EXPECT_EQ(focus.onAllDesktops, std::vector<WindowId>(2, WindowId(panel.winId())));
    EXPECT_EQ(visibleWhenAsked, std::vector<bool>(2, true));
}

TEST_F(FloatingPanelTest, ShowingAgainWhileOpenKeepsThePreviousWindow)
{
    FakeWindowFocus focus;
    FloatingPanel panel({200, 100}, &focus);
    panel.present({0, 0});
    focus.active = WindowId(panel.winId()); // the panel itself has the keyboard now
    panel.present({10, 10});
    EXPECT_EQ(panel.previousWindow(), WindowId(0x2a00005));
    panel.dismiss();
    EXPECT_EQ(focus.activated, std::vector<WindowId> {0x2a00005});
}

TEST_F(FloatingPanelTest, RowHeightFollowsTheLinesAndTheThumbnail)
{
    PanelRowDelegate delegate({13, QFont::Normal, 11});
    QStandardItemModel model;
    auto* both = new QStandardItem(QStringLiteral("Title"));
    both->setData(QStringLiteral("Sub"), PanelRowDelegate::SubtitleRole);
    auto* subtitleOnly = new QStandardItem;
    subtitleOnly->setData(QStringLiteral("Sub"), PanelRowDelegate::SubtitleRole);
    auto* picture = new QStandardItem;
    picture->setData(QImage(100, 100, QImage::Format_ARGB32), PanelRowDelegate::ThumbnailRole);
    model.appendRow({both});
    model.appendRow({subtitleOnly});
    model.appendRow({picture});
    const int withTitle = delegate.rowHeight(model.index(0, 0));
    const int withoutTitle = delegate.rowHeight(model.index(1, 0));
    EXPECT_GT(withTitle, withoutTitle) << "an item without text has no title line";
    EXPECT_GE(delegate.rowHeight(model.index(2, 0)),
              PanelRowDelegate::thumbnailSize.height() + 2 * PanelRowDelegate::verticalPadding);
}

namespace zv::test {

// The panel has an edge of its own over whatever view fills it, and round corners cut from the window.
TEST_F(FloatingPanelTest, EdgeIsDrawnOverTheContentAndTheCornersAreRound)
{
    FloatingPanel panel({300, 200}, nullptr);
    auto* content = new QWidget(&panel);
    content->setGeometry(panel.rect());
    content->setAutoFillBackground(true);
    QPalette red = content->palette();
    red.setColor(QPalette::Window, Qt::red);
    content->setPalette(red);
    panel.show();

    const QImage picture = panel.grab().toImage();
    const auto at = [&](QPoint p) { return picture.pixelColor(p * picture.devicePixelRatio()); };
    EXPECT_NE(at(QPoint(150, 0)), QColor(Qt::red)) << "no edge along the top";
    EXPECT_NE(at(QPoint(0, 100)), QColor(Qt::red)) << "no edge along the side";
    EXPECT_EQ(at(QPoint(150, 100)), QColor(Qt::red));

    EXPECT_FALSE(panel.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(panel.mask().contains(QPoint(299, 199)));
    EXPECT_TRUE(panel.mask().contains(QPoint(150, 0)));
    EXPECT_TRUE(panel.mask().contains(QPoint(150, 100)));
}

} // namespace zv::test
