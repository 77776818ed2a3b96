#include "KitFixture.h"

#include "uikit/AbbreviationTag.h"
#include "uikit/UXAboutPage.h"
#include "uikit/UXCoffeeLink.h"
#include "uikit/UXKit.h"
#include "uikit/UXLabel.h"
#include "uikit/UXLinkRow.h"
#include "uikit/UXPicker.h"
#include "uikit/UXRow.h"
#include "uikit/UXSearchField.h"
#include "uikit/UXSymbols.h"
#include "uikit/UXWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace zv;
using zv::test::KitTest;

namespace {

class Widgets : public KitTest
{
};

UXAboutLink link(std::optional<QString> label, const QString& title, int* clicks = nullptr)
{
    UXAboutLink l;
    l.label = std::move(label);
    l.title = title;
    l.action = [clicks] {
        if (clicks)
            ++*clicks;
    };
    return l;
}

} // namespace

TEST_F(Widgets, EscapeClosesTheWindowUnlessItRefuses)
{
    struct Case
    {
        const char* name;
        std::optional<bool> answer; // none: no shouldClose
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    const Case cases[] = {
        {"no one asked", std::nullopt, Qt::NoModifier, true},
        {"agrees", true, Qt::NoModifier, true},
        {"refuses", false, Qt::NoModifier, false},
        {"with Ctrl held", std::nullopt, Qt::ControlModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::function<bool()> shouldClose;
        if (c.answer)
            shouldClose = [answer = *c.answer] { return answer; };
        UXWindow window(shouldClose);
        laidOut(&window, {200, 100});
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, c.modifiers);
        QCoreApplication::sendEvent(&window, &escape);
        EXPECT_EQ(window.isVisible(), !c.closes);
    }
}

TEST_F(Widgets, SearchFieldReportsEachEditAndLeavesAnEqualTextAlone)
{
    UXSearchField field(QStringLiteral("Search"));
    QSignalSpy edits(&field, &QLineEdit::textChanged);
    QTest::keyClicks(&field, QStringLiteral("ab"));
    EXPECT_EQ(edits.count(), 2);
    EXPECT_EQ(field.text(), QStringLiteral("ab"));
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(edits.last().first().toString(), QString());

    field.setText(QStringLiteral("hello"));
    field.setCursorPosition(2);
    field.setBoundText(QStringLiteral("hello"));
    EXPECT_EQ(field.cursorPosition(), 2);
    field.setBoundText(QStringLiteral("other"));
    EXPECT_EQ(field.text(), QStringLiteral("other"));
    field.setPlaceholderText(QStringLiteral("Find")); // the accessible name stays the first placeholder
    EXPECT_EQ(field.placeholderText(), QStringLiteral("Find"));
    EXPECT_EQ(field.accessibleName(), QStringLiteral("Search"));
}

// The search field is rounded as the kit's fields beside it: its corners show what lies behind it, its edges are
// drawn.
TEST_F(Widgets, SearchFieldHasRoundedCorners)
{
    QWidget behind;
    behind.setAutoFillBackground(true);
    QPalette palette = behind.palette();
    palette.setColor(QPalette::Window, Qt::red);
    behind.setPalette(palette);
    auto* field = new UXSearchField(QStringLiteral("Search"), &behind);
    field->setGeometry(10, 10, 180, 28);
    behind.resize(200, 50);
    const QImage image = behind.grab(field->geometry()).toImage();
    const QColor red(Qt::red);
    for (const QPoint corner : {QPoint(1, 1), QPoint(178, 1), QPoint(1, 26), QPoint(178, 26)})
        EXPECT_EQ(image.pixelColor(corner), red) << corner.x() << "," << corner.y();
    for (const QPoint edge : {QPoint(90, 0), QPoint(0, 14)})
        EXPECT_NE(image.pixelColor(edge), red) << edge.x() << "," << edge.y();
}

TEST_F(Widgets, LinkRowUnderlinesUnderThePointerAndRunsOnAClickInItsPadding)
{
    UXLinkRow row(QStringLiteral("Website"), QStringLiteral("arrow.up.right"));
    laidOut(&row, {300, 46});
    int clicks = 0;
    QObject::connect(&row, &QAbstractButton::clicked, [&] { ++clicks; });
    EXPECT_FALSE(row.isUnderlined());
    QEnterEvent enter(QPointF(5, 2), QPointF(5, 2), QPointF(5, 2));
    QCoreApplication::sendEvent(&row, &enter);
    EXPECT_TRUE(row.isUnderlined());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&row, &leave);
    EXPECT_FALSE(row.isUnderlined());
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(290, 2));
    EXPECT_EQ(clicks, 1);
}

TEST_F(Widgets, CoffeeLinkOpensItsAddressAndShowsItAsTooltip)
{
    QUrl opened;
    UXKit::setUrlOpener([&](const QUrl& url) {
        opened = url;
        return true;
    });
    UXCoffeeLink coffee(footer(), 12);
    EXPECT_EQ(coffee.toolTip(), QStringLiteral("https://lumeno.example/#coffee"));
    coffee.click();
    EXPECT_EQ(opened, QUrl(QStringLiteral("https://lumeno.example/#coffee")));
    UXKit::setUrlOpener({});
    EXPECT_FALSE(UXKit::openWebAddress(QUrl(QStringLiteral("file:///etc/passwd"))));
}

// Without a browser or a mail program a link would do nothing at all: the user learns why and gets the address.
TEST_F(Widgets, LinkThatNothingOpensShowsTheAddressToCopy)
{
    UXKit::setUrlOpener([](const QUrl&) { return false; });
    struct Case
    {
        const char* url;
        const char* message;
        const char* address;
    };
    for (const Case& c :
         {Case {"https://lumeno.example/help", "No web browser opened the link", "https://lumeno.example/help"},
          Case {"mailto:help@lumeno.example", "No mail program opened the address", "help@lumeno.example"}}) {
        SCOPED_TRACE(c.url);
        UXKit::openUrl(QUrl(QString::fromUtf8(c.url)));
        QMessageBox* alert = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("unopenedAddress") && top->isVisible())
                alert = qobject_cast<QMessageBox*>(top);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->text(), QString::fromUtf8(c.message));
        EXPECT_TRUE(alert->informativeText().endsWith(QString::fromUtf8(c.address)));
        QGuiApplication::clipboard()->clear();
        for (QAbstractButton* button : alert->buttons())
            if (button->text() == QLatin1String("Copy Address"))
                button->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(c.address));
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    UXKit::setUrlOpener({});
}

TEST_F(Widgets, AboutPageShowsEachLinkInItsOwnRowKindAndLeavesOutEmptyParts)
{
    int clicks = 0;
    UXAboutContent content;
    content.name = QStringLiteral("Zivadari");
    content.links = {link(QStringLiteral("Website"), QStringLiteral("lumeno.example"), &clicks),
                     link(std::nullopt, QStringLiteral("Release notes"), &clicks)};
    UXAboutPage page(content);
    const auto rows = page.findChildren<UXRow*>();
    const auto linkRows = page.findChildren<UXLinkRow*>();
    ASSERT_EQ(rows.size(), 1);
    ASSERT_EQ(linkRows.size(), 1);
    linkRows.first()->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("aboutLegal")), nullptr);

    content.legal = {QStringLiteral("© Lumeno")};
    content.privacyLink = link(std::nullopt, QStringLiteral("Privacy Policy"));
    UXAboutPage withLegal(content);
    EXPECT_NE(withLegal.findChild<QWidget*>(QStringLiteral("aboutLegal")), nullptr);
    EXPECT_EQ(withLegal.findChildren<UXLinkRow*>().size(), 2);
}

// The privacy block ends its text's margin below the last line, in a page short enough to scroll and in one
// tall enough not to, with and without the link row under it.
TEST_F(Widgets, AboutPagesPrivacyBlockIsAsTallAsItsText)
{
    UXAboutContent content;
    content.name = QStringLiteral("Zivadari");
    content.links = {link(std::nullopt, QStringLiteral("Release notes")), link(std::nullopt, QStringLiteral("Help")),
                     link(std::nullopt, QStringLiteral("Support"))};
    content.privacyTitle = QStringLiteral("Privacy");
    content.privacyHeadline = QStringLiteral("Nothing you type is stored or sent anywhere");
    content.privacyText = QStringLiteral("Zivadari keeps only the last few characters you type in memory, compares "
                                         "them with your abbreviations and forgets them. Nothing you type is stored, "
                                         "logged or sent anywhere. Nothing expands in password fields.");
    for (const bool withLink : {false, true}) {
        for (const int height : {300, 900}) {
            SCOPED_TRACE(testing::Message() << (withLink ? "link, " : "no link, ") << height);
            if (withLink)
                content.privacyLink = link(std::nullopt, QStringLiteral("Privacy Policy"));
            UXAboutPage page(content);
            page.resize(680, height);
            page.show();
            QApplication::processEvents();
            auto* block = page.findChild<QWidget*>(QStringLiteral("aboutPrivacy"));
            ASSERT_NE(block, nullptr);
            const QList<UXLabel*> lines = block->findChildren<UXLabel*>();
            ASSERT_EQ(lines.size(), 2);
            const UXLabel* last = lines.last();
            const int textBottom = last->y() + last->heightForWidth(last->width()) - 1;
            EXPECT_LE(block->height() - 1 - textBottom, 8 + 2) << "room under the text";
            EXPECT_GE(block->height() - 1 - textBottom, 8 - 2);
        }
    }
}

TEST_F(Widgets, EverySymbolNameHasAThemeIconTintedInTheAskedColour)
{
    const QStringList names = {
        QStringLiteral("magnifyingglass"),
        QStringLiteral("chevron.left"),
        QStringLiteral("chevron.right"),
        QStringLiteral("arrow.up.right"),
        QStringLiteral("checkmark.circle.fill"),
        QStringLiteral("xmark.circle.fill"),
        QStringLiteral("exclamationmark.triangle.fill"),
        QStringLiteral("doc.on.doc"),
        QStringLiteral("doc.plaintext"),
        QStringLiteral("folder"),
        QStringLiteral("folder.badge.plus"),
        QStringLiteral("plus"),
        QStringLiteral("minus.circle"),
        QStringLiteral("photo"),
        QStringLiteral("pin.fill"),
        QStringLiteral("star"),
        QStringLiteral("star.fill"),
        QStringLiteral("tray.full"),
        QStringLiteral("textformat"),
        QStringLiteral("gearshape"),
        QStringLiteral("keyboard"),
        QStringLiteral("sparkles"),
        QStringLiteral("list.clipboard"),
        QStringLiteral("info.circle"),
        QStringLiteral("lock.shield"),
        QStringLiteral("list.number"),
        QStringLiteral("list.bullet"),
        QStringLiteral("app"),
        QStringLiteral("wrench.and.screwdriver"),
        QStringLiteral("square.and.arrow.up"),
        QStringLiteral("curlybraces"),
    };
    const QColor purple = UXPalette::fromRgb(0x7648D5);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QImage image = UXSymbols::pixmap(name, 16, purple).toImage();
        ASSERT_FALSE(image.isNull());
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor px = image.pixelColor(x, y);
                drawn += px.alpha() > 0 ? 1 : 0;
                if (px.alpha() == 255) {
                    EXPECT_EQ(px.rgb(), purple.rgb());
                }
            }
        EXPECT_GT(drawn, 8);
    }
    EXPECT_TRUE(UXSymbols::icon(QStringLiteral("no.such.symbol")).isNull());
}

TEST_F(Widgets, AbbreviationTagKeepsItsShapeForAnEmptyTextAndGrowsWithTheText)
{
    AbbreviationTag empty;
    const QSize blank = empty.sizeHint();
    EXPECT_EQ(blank.width(), 2 * AbbreviationTag::horizontalPadding);
    EXPECT_GT(blank.height(), 2 * AbbreviationTag::verticalPadding);

    AbbreviationTag tag(QStringLiteral(";thx"));
    EXPECT_GT(tag.sizeHint().width(), blank.width());
    EXPECT_EQ(tag.sizeHint().height(), blank.height());
    tag.setText(QStringLiteral(";thanks"));
    EXPECT_GT(tag.sizeHint().width(), AbbreviationTag(QStringLiteral(";thx")).sizeHint().width());
    EXPECT_EQ(tag.accessibleName(), QStringLiteral(";thanks"));
}

namespace {

double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// The pickers are big enough to hit and their text reads well on their surface in both appearances, also after
// the appearance changes while they are shown.
TEST_F(Widgets, PickerTextReadsWellInBothAppearances)
{
    UXPicker picker;
    picker.addItems({QStringLiteral("Glide"), QStringLiteral("Typewriter")});
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        UXTheme::shared().apply(dark ? UXTheme::Choice::Dark : UXTheme::Choice::Light, false);
        const QPalette palette = picker.palette();
        EXPECT_EQ(palette.color(QPalette::ButtonText), UXTheme::shared().colors().text);
        EXPECT_GE(contrast(palette.color(QPalette::ButtonText), palette.color(QPalette::Button)), 7.0);
        EXPECT_GE(
            contrast(picker.view()->palette().color(QPalette::Text), picker.view()->palette().color(QPalette::Base)),
            7.0);
        EXPECT_GE(picker.sizeHint().height(), UXPicker::minimumHeight);
    }
}

// The list opens with every entry whole, also the first time after entries were added to a picker already shown
// (a new group), and after the entries were replaced by fewer.
TEST_F(Widgets, PickerListShowsEveryEntryWholeAfterEntriesAreAdded)
{
    QWidget window;
    auto* picker = new UXPicker(&window);
    picker->addItems({QStringLiteral("No Group"), QStringLiteral("Work")});
    window.resize(300, 200);
    window.show();
    QApplication::processEvents();
    const auto opensWhole = [picker](const char* when) {
        SCOPED_TRACE(when);
        picker->showPopup();
        QApplication::processEvents();
        QAbstractItemView* list = picker->view();
        const QRect room = list->viewport()->rect();
        for (int row = 0; row < picker->count(); ++row) {
            const QRect entry = list->visualRect(picker->model()->index(row, 0));
            EXPECT_TRUE(entry.top() >= room.top() && entry.bottom() <= room.bottom())
                << "entry " << row << " at " << entry.y() << "+" << entry.height() << " in a list " << room.height()
                << " high";
        }
        picker->hidePopup();
        QApplication::processEvents();
    };
    opensWhole("two entries");
    picker->addItem(QStringLiteral("Family"));
    picker->addItem(QStringLiteral("Side project"));
    opensWhole("a group added");
    picker->clear();
    picker->addItems({QStringLiteral("No Group"), QStringLiteral("Work"), QStringLiteral("Family"),
                      QStringLiteral("Side project"), QStringLiteral("Travel")});
    opensWhole("entries replaced");
    UXTheme::shared().apply(UXTheme::Choice::Dark, false);
    opensWhole("dark");
    UXTheme::shared().apply(UXTheme::Choice::Light, false);
}

// "." and "," must be told apart at a glance: the prefix picker's characters are monospaced and larger than the
// kit's text, in the box and in its list, whatever the appearance does afterwards.
TEST_F(Widgets, CharacterPickerShowsLargeMonospacedCharacters)
{
    UXPicker picker;
    picker.addItems({QStringLiteral("."), QStringLiteral(",")});
    picker.showCharacters();
    UXTheme::shared().apply(UXTheme::Choice::Dark, false);
    for (const QWidget* shown : {static_cast<const QWidget*>(&picker), static_cast<const QWidget*>(picker.view())}) {
        const QFontInfo font(shown->font());
        EXPECT_TRUE(font.fixedPitch()) << font.family().toStdString();
        EXPECT_GE(font.pointSizeF(), 15);
    }
}

namespace {

// The darkest pixel's lightness: in the light appearance, where the text is what is dark in a control.
int darkestLightness(QWidget& widget)
{
    const QImage picture = widget.grab().toImage();
    int darkest = 255;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            darkest = std::min(darkest, picture.pixelColor(x, y).lightness());
    return darkest;
}

} // namespace

// A label or picker inside a group that is off (the history's Keep picker while the history is off) is drawn
// dimmed: what cannot be used does not look as if it could.
TEST_F(Widgets, LabelsAndPickersThatAreOffLookDimmed)
{
    UXTheme::shared().apply(UXTheme::Choice::Light, false);
    struct Case
    {
        const char* name;
        std::function<QWidget*()> make;
    };
    const Case cases[] = {
        {"label", [] { return new UXLabel(QStringLiteral("Keep"), 13); }},
        {"picker",
         [] {
             auto* picker = new UXPicker;
             picker->addItem(QStringLiteral("Last 10 items"));
             return picker;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget group;
        auto* layout = new QVBoxLayout(&group);
        QWidget* control = c.make();
        layout->addWidget(control);
        group.resize(240, 60);
        group.show();
        const int live = darkestLightness(*control);
        group.setEnabled(false);
        const int off = darkestLightness(*control);
        EXPECT_GT(off, live + 60) << "live " << live << ", off " << off;
    }
}
