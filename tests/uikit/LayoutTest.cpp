#include "KitFixture.h"

#include "uikit/UXBox.h"
#include "uikit/UXButton.h"
#include "uikit/UXFont.h"
#include "uikit/UXFreeRow.h"
#include "uikit/UXGroup.h"
#include "uikit/UXHeader.h"
#include "uikit/UXLabel.h"
#include "uikit/UXLinkRow.h"
#include "uikit/UXPage.h"
#include "uikit/UXRow.h"
#include "uikit/UXSeparator.h"
#include "uikit/UXToggleRow.h"

#include <QLayout>

using namespace zv;
using zv::test::KitTest;

namespace {

class Layout : public KitTest
{
};

std::vector<UXSeparator*> shownSeparators(const QWidget& box)
{
    std::vector<UXSeparator*> shown;
    for (UXSeparator* s : box.findChildren<UXSeparator*>())
        if (s->isVisible())
            shown.push_back(s);
    return shown;
}

} // namespace

TEST_F(Layout, BoxPutsOneSeparatorBetweenConsecutiveShownRows)
{
    struct Case
    {
        const char* name;
        int rows;
        std::vector<int> hidden;
        int separators;
    };
    const Case cases[] = {
        {"no rows", 0, {}, 0},
        {"one row", 1, {}, 0},
        {"three rows", 3, {}, 2},
        {"middle row hidden", 3, {1}, 1},
        {"last row hidden: none after the new last", 3, {2}, 1},
        {"first row hidden", 3, {0}, 1},
        {"all but one hidden", 4, {0, 1, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UXBox box;
        for (int i = 0; i < c.rows; ++i)
            box.add(new UXRow(QStringLiteral("Row %1").arg(i)));
        for (int i : c.hidden)
            box.rows()[size_t(i)]->hide();
        laidOut(&box, {400, 300});
        const auto shown = shownSeparators(box);
        ASSERT_EQ(int(shown.size()), c.separators);
        for (const UXSeparator* s : shown) {
            EXPECT_EQ(s->height(), 1);
            EXPECT_EQ(s->width(), 400 - 2 * UXBox::horizontalPadding);
        }
    }
}

TEST_F(Layout, EmptyBoxHasNoHeightAndItsGroupKeepsHeadingAndFooter)
{
    UXBox box;
    EXPECT_EQ(box.sizeHint().height(), 0);
    UXGroup group(QStringLiteral("Title"));
    group.addFooterText(QStringLiteral("Explains"));
    EXPECT_NE(group.findChild<QWidget*>(QStringLiteral("groupHeading")), nullptr);
    EXPECT_NE(group.findChild<QWidget*>(QStringLiteral("groupFooter")), nullptr);
}

TEST_F(Layout, RemovingARowTakesItsSeparator)
{
    UXBox box;
    std::vector<UXRow*> rows;
    for (int i = 0; i < 3; ++i)
        rows.push_back(box.add(new UXRow(QStringLiteral("Row"))));
    laidOut(&box, {400, 300});
    delete rows[2];
    EXPECT_EQ(box.rows().size(), 2u);
    EXPECT_EQ(shownSeparators(box).size(), 1u);
}

TEST_F(Layout, GroupShowsAHeadingOnlyWithTitleOrAccessory)
{
    struct Case
    {
        const char* name;
        std::optional<QString> title;
        bool accessory;
        bool heading;
    };
    const Case cases[] = {
        {"neither", std::nullopt, false, false},
        {"title", QStringLiteral("Sync"), false, true},
        {"accessory without title", std::nullopt, true, true},
        {"both", QStringLiteral("Sync"), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UXGroup group(c.title);
        if (c.accessory)
            group.addAccessory(new UXButton(QStringLiteral("Add")));
        EXPECT_EQ(group.findChild<QWidget*>(QStringLiteral("groupHeading")) != nullptr, c.heading);
        EXPECT_EQ(group.findChild<QWidget*>(QStringLiteral("groupAccessory")) != nullptr, c.heading);
        EXPECT_EQ(group.findChild<QWidget*>(QStringLiteral("groupFooter")), nullptr);
    }
}

TEST_F(Layout, EveryRowKindIsAtLeast46PointsHigh)
{
    UXBox box;
    QWidget* rows[] = {
        box.add(new UXRow(QStringLiteral("Label"), std::nullopt, new UXButton(QStringLiteral("Choose…")))),
        box.add(new UXRow(QStringLiteral("Label"), QStringLiteral("Second line"))),
        box.add(new UXFreeRow(new UXLabel(QStringLiteral("Free")))),
        box.add(new UXToggleRow(QStringLiteral("Toggle"))),
        box.add(new UXLinkRow(QStringLiteral("Link"), QStringLiteral("arrow.up.right"))),
    };
    laidOut(&box, {500, 600});
    for (QWidget* row : rows) {
        SCOPED_TRACE(row->objectName().toStdString());
        EXPECT_EQ(row->minimumHeight(), UXRow::minimumHeight);
        EXPECT_GE(row->height(), 46);
    }
    EXPECT_EQ(UXRow::minimumHeight, 46);
}

TEST_F(Layout, LabelMinimumWidthIsItsWidthPlusOneUpTo160)
{
    struct Case
    {
        double measured;
        int minimum;
    };
    const Case cases[] = {{0, 1}, {10, 11}, {10.2, 12}, {158.5, 160}, {159, 160}, {159.1, 160}, {400, 160}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.measured);
        EXPECT_EQ(UXRow::labelMinimumWidth(c.measured), c.minimum);
    }
    const QString label = QStringLiteral("Show in menu bar");
    UXRow row(label);
    EXPECT_EQ(row.label()->minimumWidth(), UXRow::labelMinimumWidth(UXFont::width(label, UXFont::system(15))));
}

TEST_F(Layout, NarrowRowWrapsTheLabelAndKeepsTheControlWhole)
{
    auto* button = new UXButton(QStringLiteral("Choose Folder…"));
    UXRow row(QStringLiteral("A label long enough that it has to wrap onto a second line in a narrow row"),
              std::nullopt, button);
    laidOut(&row, {330, 100});
    EXPECT_EQ(button->width(), button->sizeHint().width());
    EXPECT_GE(row.label()->width(), 160);
    EXPECT_LE(row.label()->geometry().right() + UXRow::controlSpacing, button->geometry().left());
}

TEST_F(Layout, HeaderHeightAndInsetsFollowTheChrome)
{
    struct Case
    {
        UXChrome chrome;
        bool back;
        int height;
        QMargins margins;
    };
    const Case cases[] = {
        {UXChrome::Window, false, 52, {20, 0, 14, 0}},
        {UXChrome::Panel, false, 51, {20, 12, 14, 8}},
        {UXChrome::Window, true, 52, {12, 0, 14, 0}},
        {UXChrome::Panel, true, 51, {12, 12, 14, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.chrome) * 10 + int(c.back));
        UXHeader header(QStringLiteral("General"), c.chrome, QStringLiteral("Close"));
        if (c.back)
            header.setBack(QStringLiteral("Settings"));
        laidOut(&header, {600, 52});
        EXPECT_EQ(header.height(), c.height);
        EXPECT_EQ(header.layout()->contentsMargins(), c.margins);
        EXPECT_EQ(UXHeader::heightFor(c.chrome), c.height);
        const QWidget* back = header.findChild<QWidget*>(QStringLiteral("back"));
        const QWidget* title = test::child(header, "title");
        const QWidget* close = test::child(header, "close");
        if (c.back) {
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(back->x(), 12);
            EXPECT_EQ(title->x(), back->geometry().right() + 1 + 8);
        } else {
            EXPECT_EQ(title->x(), 20);
        }
        // Vertically centred in what the padding leaves.
        const int inner = c.height - c.margins.top() - c.margins.bottom();
        EXPECT_NEAR(QRectF(close->geometry()).center().y(), c.margins.top() + inner / 2.0, 1);
        EXPECT_EQ(close->toolTip(), QStringLiteral("Close"));
    }
}

TEST_F(Layout, PageColumnHasTheKitMarginsAndSpacing)
{
    UXPage page;
    page.addGroup(QStringLiteral("One"))->add(new UXRow(QStringLiteral("Row")));
    page.addGroup(QStringLiteral("Two"))->add(new UXRow(QStringLiteral("Row")));
    laidOut(&page, {500, 400});
    EXPECT_EQ(page.column()->layout()->contentsMargins(), QMargins(20, 6, 14, 18));
    EXPECT_EQ(page.column()->layout()->spacing(), 18);
    const auto groups = page.column()->findChildren<UXGroup*>();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0]->x(), 20);
    EXPECT_EQ(groups[0]->y(), 6);
    EXPECT_EQ(groups[1]->y(), groups[0]->geometry().bottom() + 1 + 18);
}

TEST_F(Layout, ALongLabelThatFitsOnOneLineKeepsTheRowAtItsMinimumHeight)
{
    UXPage page;
    UXBox* box = page.addGroup(std::nullopt)->box();
    UXToggleRow* toggle = box->add(new UXToggleRow(QStringLiteral("Expand abbreviations while typing")));
    UXRow* row = box->add(new UXRow(QStringLiteral("A group without a title starts with its box"), std::nullopt,
                                    new UXButton(QStringLiteral("Reset"))));
    laidOut(&page, {640, 600});
    EXPECT_EQ(toggle->height(), UXRow::minimumHeight);
    EXPECT_EQ(row->height(), UXRow::minimumHeight);
}
