// The shell's windows: the registry, About, Help, the welcome guide and the application menus.
#include "ShellRig.h"

#include "app/AboutView.h"
#include "app/AppInfo.h"
#include "app/AppMenus.h"
#include "app/AppWindows.h"
#include "app/CommandLine.h"
#include "app/DesktopPorts.h"
#include "app/HelpTopic.h"
#include "app/HelpView.h"
#include "app/PermissionWindow.h"
#include "app/StatusMenu.h"
#include "app/WebPage.h"
#include "app/WelcomeView.h"
#include "app/WindowForeground.h"
#include "editor/SnippetTextView.h"
#include "expansion/Expander.h"
#include "library/SnippetStore.h"
#include "platform/KeyCodes.h"
#include "support/FakeGlobalShortcuts.h"
#include "support/FakeHotKeys.h"
#include "support/FakeInputMethodEngine.h"
#include "support/FakeInputSources.h"
#include "uikit/ItemListAccessible.h"
#include "uikit/UXButton.h"
#include "uikit/UXKit.h"
#include "uikit/UXLabel.h"
#include "uikit/UXNavItemDelegate.h"
#include "uikit/UXNavRow.h"
#include "uikit/UXSidebar.h"
#include "uikit/UXSwitch.h"
#include "uikit/UXSymbols.h"
#include "uikit/UXTheme.h"

#include <QAccessible>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace zv;
using namespace zv::test;

namespace {

template <typename T = QWidget> T* probe(QWidget* root, const char* name)
{
    return root ? root->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

QString labelText(QWidget* root, const char* name)
{
    auto* label = probe<QLabel>(root, name);
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

// --- Window registry

class AppWindowsTest : public ::testing::Test
{
protected:
    AppWindows::Ports views()
    {
        AppWindows::Ports v;
        v.about = [this] {
            ++made;
            return new QLabel(QStringLiteral("about"));
        };
        v.review = [this](std::function<void()> close) {
            closeReview = std::move(close);
            return new QLabel(QStringLiteral("review"));
        };
        v.help = [] { return new HelpView([] { return QStringLiteral(";"); }); };
        return v;
    }

    ManualScheduler scheduler;
    WindowForeground foreground {scheduler, [](QWidget*) {}};
    Defaults defaults;
    int made = 0;
    std::function<void()> closeReview;
};

TEST_F(AppWindowsTest, EachWindowCountsOnceWhileOpenAndIsKept)
{
    AppWindows windows(foreground, defaults, views());
    windows.showAbout();
    windows.showAbout();
    EXPECT_EQ(foreground.openWindowCount(), 1);
    QWidget* about = windows.window(AppWindows::aboutKey);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Zivadari"));

    windows.showHelp();
    EXPECT_EQ(foreground.openWindowCount(), 2);
    about->close();
    EXPECT_EQ(foreground.openWindowCount(), 1);
    about->close(); // closing a hidden window again counts nothing
    EXPECT_EQ(foreground.openWindowCount(), 1);

    windows.showAbout();
    EXPECT_EQ(windows.window(AppWindows::aboutKey), about) << "the same window comes back";
    EXPECT_EQ(made, 1);
    EXPECT_EQ(foreground.openWindowCount(), 2);
}

TEST_F(AppWindowsTest, ReviewClosesThroughItsOwnActionAndNotBeforeItExists)
{
    AppWindows windows(foreground, defaults, views());
    windows.closeReview();
    EXPECT_EQ(windows.window(AppWindows::reviewKey), nullptr);
    EXPECT_EQ(foreground.openWindowCount(), 0);

    windows.showReview();
    ASSERT_TRUE(closeReview);
    closeReview();
    EXPECT_FALSE(windows.window(AppWindows::reviewKey)->isVisible());
    EXPECT_EQ(foreground.openWindowCount(), 0);
}

TEST_F(AppWindowsTest, HelpStartsAtItsSizeAndComesBackAsLeftInTheNextRun)
{
    {
        AppWindows windows(foreground, defaults, views());
        windows.showHelp();
        QWidget* help = windows.window(AppWindows::helpKey);
        EXPECT_EQ(help->size(), AppWindows::helpSize);
        EXPECT_GE(help->minimumWidth(), HelpView::minimumSize.width());
        help->resize(900, 700);
        help->close();
    }
    AppWindows next(foreground, defaults, views());
    next.showHelp();
    EXPECT_EQ(next.window(AppWindows::helpKey)->size(), QSize(900, 700));
}

// --- About

TEST(AboutInfo, VersionStringAndItsDefaults)
{
    EXPECT_EQ(appVersionString({std::nullopt, QStringLiteral("2.3"), QStringLiteral("41"), std::nullopt}),
              QStringLiteral("2.3 (41)"));
    EXPECT_EQ(appVersionString({}), QStringLiteral("1.0.0 (1)"));
    EXPECT_EQ(copyrightText({}), QString());
    EXPECT_EQ(&smallAppIcon(true), &smallAppIcon(true));
    EXPECT_FALSE(smallAppIcon(false).isNull());
}

TEST(AboutViewTest, ReviewLinkGoesOnceTheReviewIsSentAndButtonsReachTheSettings)
{
    bool sent = false;
    QStringList calls;
    AboutView::Ports actions;
    actions.reviewSent = [&] { return sent; };
    actions.showLibrary = [&] { calls << QStringLiteral("library"); };
    actions.showSettings = [&] { calls << QStringLiteral("settings"); };
    AboutView view(actions);
    view.show();
    EXPECT_TRUE(probe(&view, "aboutReviewLink")->isVisible());
    sent = true;
    view.updateReviewLink();
    EXPECT_FALSE(probe(&view, "aboutReviewLink")->isVisible());
    EXPECT_EQ(view.width(), AboutView::fixedWidth);
    EXPECT_TRUE(labelText(&view, "aboutVersion").startsWith(QStringLiteral("Version ")));
    probe<QAbstractButton>(&view, "aboutOpenLibrary")->click();
    probe<QAbstractButton>(&view, "aboutSettings")->click();
    EXPECT_EQ(calls, (QStringList {"library", "settings"}));

    AboutView compact(actions, true);
    EXPECT_EQ(probe(&compact, "aboutSettings"), nullptr);
}

// --- Help

TEST(HelpTopics, GettingStartedFollowsThePrefix)
{
    const QStringList withPrefix = HelpTopics::paragraphs(HelpTopic::Start, QStringLiteral(";"));
    ASSERT_EQ(withPrefix.size(), 3);
    EXPECT_TRUE(withPrefix[1].startsWith(QStringLiteral("Try the examples: type ;thx, ;sig or ;date in a mail")));
    EXPECT_EQ(withPrefix[2],
              QStringLiteral("Abbreviations start with ; so they are never typed by accident. You can "
                             "choose another character in Settings › Expansion."));

    const QStringList without = HelpTopics::paragraphs(HelpTopic::Start, QString());
    EXPECT_TRUE(without[1].startsWith(QStringLiteral("Try the examples: type thx, sig or date in a mail")));
    EXPECT_EQ(without[2],
              QStringLiteral("A character at the start of every abbreviation, like ; or ., keeps them "
                             "from being typed by accident. Choose one in Settings › Expansion."));
}

// The tray offers its permission entry when this session cannot read or type keys, never for a setting of the
// desktop: the help that names the entry must name those causes.
TEST(HelpTopics, TroubleshootingNamesWhatTheTrayPermissionEntryMeans)
{
    StatusMenuState untrusted;
    untrusted.permissionNeeded = true;
    untrusted.expansionEnabled = true;
    const std::vector<StatusMenuItem> items = StatusMenu::items(untrusted);
    const auto permission = std::find_if(items.begin(), items.end(), [](const StatusMenuItem& item) {
        return item.action == StatusMenuAction::ShowPermission;
    });
    ASSERT_NE(permission, items.end());
    const QString entry = permission->title;
    const QStringList paragraphs = HelpTopics::paragraphs(HelpTopic::Troubleshooting, QStringLiteral(";"));
    const auto naming =
        std::find_if(paragraphs.begin(), paragraphs.end(), [&](const QString& p) { return p.contains(entry); });
    ASSERT_NE(naming, paragraphs.end()) << entry.toStdString();
    for (const char* cause : {"Wayland", "RECORD", "XTEST"})
        EXPECT_TRUE(naming->contains(QLatin1String(cause))) << cause;
    EXPECT_FALSE(naming->contains(QStringLiteral("accessibility support"), Qt::CaseInsensitive))
        << "the accessibility bus decides nothing about expanding";
}

// The search topic names the shortcut the user set, not the default, and says where to set one while there is none.
TEST(HelpTopics, SearchNamesTheShortcutAsSet)
{
    EXPECT_EQ(HelpTopics::paragraphs(HelpTopic::Search, QStringLiteral(";"), QStringLiteral("Ctrl+Alt+K"))[0],
              QStringLiteral("Press Ctrl+Alt+K in any app. Type a few letters of the name, the abbreviation or the "
                             "text, then press Return to insert the snippet. Esc closes the panel."));
    EXPECT_TRUE(HelpTopics::paragraphs(HelpTopic::Search, QStringLiteral(";"), QString())[0].startsWith(
        QStringLiteral("Choose a shortcut in Settings › General, then press it in any app.")));

    // The window follows a change of the shortcut.
    QString shortcut = QStringLiteral("Alt+Space");
    HelpView view([] { return QStringLiteral(";"); }, [&] { return shortcut; });
    auto* topics = view.findChild<QListWidget*>(QStringLiteral("helpTopics"));
    topics->setCurrentRow(1);
    const auto firstParagraph = [&] { return probe<UXLabel>(&view, "helpParagraph0")->text(); };
    EXPECT_TRUE(firstParagraph().startsWith(QStringLiteral("Press Alt+Space in any app.")));
    shortcut = QStringLiteral("Ctrl+Alt+K");
    view.searchShortcutChanged();
    EXPECT_TRUE(firstParagraph().startsWith(QStringLiteral("Press Ctrl+Alt+K in any app.")));
}

// The search topic gives the exact commands to bind where the shortcut does not reach the program: the running
// program's own path, since a test program is on no PATH.
TEST(HelpTopics, SearchGivesTheCommandsToBindForThisProgram)
{
    HelpView view([] { return QStringLiteral(";"); }, [] { return QStringLiteral("Alt+Space"); });
    view.findChild<QListWidget*>(QStringLiteral("helpTopics"))->setCurrentRow(1);
    const QString program = QCoreApplication::applicationFilePath();
    const auto* paragraph = probe<UXLabel>(&view, "helpParagraph2");
    ASSERT_TRUE(paragraph) << "no paragraph with the commands";
    const QString text = paragraph->text();
    EXPECT_TRUE(text.endsWith(QStringLiteral(":\n%1 --search\n%1 --clipboard-history").arg(program)))
        << text.toStdString();
}

TEST(HelpTopics, SevenTopicsByRawValueWithTheirParagraphCounts)
{
    const std::vector<std::pair<const char*, int>> expected {{"start", 3},          {"search", 2},  {"placeholders", 3},
                                                             {"library", 2},        {"sharing", 2}, {"privacy", 3},
                                                             {"troubleshooting", 8}};
    ASSERT_EQ(HelpTopics::all.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        const auto topic = HelpTopics::fromRawValue(QString::fromLatin1(expected[i].first));
        ASSERT_EQ(topic, HelpTopics::all[i]);
        EXPECT_EQ(HelpTopics::paragraphs(*topic, QStringLiteral(";")).size(), expected[i].second);
        EXPECT_FALSE(UXSymbols::iconName(HelpTopics::symbol(*topic)).isEmpty());
    }
    EXPECT_EQ(HelpTopics::fromRawValue(QStringLiteral("Start")), std::nullopt);
    EXPECT_EQ(HelpTopics::fromRawValue(QString()), std::nullopt);
}

// A Wayland session expands only through the input source the user chooses: the help says where, on each kind of
// desktop.
TEST(HelpTopics, WhenNothingExpandsSaysHowToChooseTheInputSourceOnEachWaylandDesktop)
{
    const QString text = HelpTopics::paragraphs(HelpTopic::Troubleshooting, QStringLiteral(";")).join(u'\n');
    for (const char* step : {"Add Input Source…", "Super+Space", "Virtual Keyboard", "IBus Wayland", "ibus-daemon -drx",
                             "GTK_IM_MODULE=ibus", "ibus engine lumeno-zivadari:us", "GTK_IM_MODULE=wayland"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(step))) << step;
}

TEST(HelpViewTest, PageFollowsTopicPrefixAndEmptySelection)
{
    QString prefix = QStringLiteral(";");
    HelpView view([&] { return prefix; });
    view.show();
    auto* topics = probe<QListWidget>(&view, "helpTopics");
    ASSERT_NE(topics, nullptr);
    const auto rowOf = [topics](HelpTopic topic) {
        for (int i = 0; i < topics->count(); ++i)
            if (topics->item(i)->data(Qt::UserRole).toString() == HelpTopics::rawValue(topic))
                return i;
        return -1;
    };
    EXPECT_EQ(topics->currentRow(), rowOf(HelpTopic::Start));
    EXPECT_TRUE(labelText(&view, "helpParagraph1").contains(QStringLiteral(";thx")));
    EXPECT_EQ(probe(&view, "helpPrivacyLink"), nullptr);

    prefix = QStringLiteral("#");
    view.prefixChanged();
    EXPECT_TRUE(labelText(&view, "helpParagraph1").contains(QStringLiteral("#thx")));

    topics->setCurrentRow(rowOf(HelpTopic::Privacy));
    EXPECT_EQ(labelText(&view, "helpTitle"), QStringLiteral("Privacy"));
    EXPECT_NE(probe(&view, "helpPrivacyLink"), nullptr);

    topics->setCurrentRow(-1);
    EXPECT_EQ(probe(&view, "helpPage"), nullptr);
}

// The chosen topic sits on the sidebar's rounded fill, set in from the list's edges, in both appearances.
TEST(HelpViewTest, ChosenTopicHasTheSidebarsRoundedFill)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        UXTheme::shared().apply(dark ? UXTheme::Choice::Dark : UXTheme::Choice::Light, false);
        const UXColors colors = UXTheme::shared().colors();
        HelpView view([] { return QStringLiteral(";"); });
        view.show();
        auto* topics = probe<QListWidget>(&view, "helpTopics");
        ASSERT_NE(topics, nullptr);
        const QRect item = topics->visualItemRect(topics->item(topics->currentRow()));
        const QImage picture = topics->viewport()->grab().toImage();
        const int middle = item.center().y();
        const QRectF fill = UXNavItemDelegate::rowRect(item);
        const auto at = [&](double x, double y) { return picture.pixelColor(int(x), int(y)).rgb(); };

        EXPECT_EQ(at(item.left() + 1, middle), colors.sidebarBackground.rgb()) << "the list's edge";
        EXPECT_EQ(at(fill.left(), fill.top()), colors.sidebarBackground.rgb()) << "the fill's rounded corner";
        EXPECT_EQ(at(fill.right() - 1, fill.bottom() - 1), colors.sidebarBackground.rgb()) << "the other corner";
        QColor selection = colors.accent;
        selection.setAlphaF(0.16f);
        const QColor inside = picture.pixelColor(int(fill.left()) + 2, middle);
        const QColor blended = QColor::fromRgbF(
            selection.alphaF() * selection.redF() + (1 - selection.alphaF()) * colors.sidebarBackground.redF(),
            selection.alphaF() * selection.greenF() + (1 - selection.alphaF()) * colors.sidebarBackground.greenF(),
            selection.alphaF() * selection.blueF() + (1 - selection.alphaF()) * colors.sidebarBackground.blueF());
        EXPECT_NEAR(inside.red(), blended.red(), 2);
        EXPECT_NEAR(inside.green(), blended.green(), 2);
        EXPECT_NEAR(inside.blue(), blended.blue(), 2);
        EXPECT_EQ(item.height(), UXNavRow::height + UXNavItemDelegate::verticalGap);
    }
    UXTheme::shared().apply(UXTheme::Choice::Light, false);
}

namespace {

// The colour of a symbol's drawn pixels (the symbols are one colour).
QColor inkOf(const QPixmap& picture)
{
    const QImage image = picture.toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() == 255)
                return image.pixelColor(x, y);
    return {};
}

} // namespace

// A screen reader names the topic list; a page that fits the window has no scroll bar beside it.
TEST(HelpViewTest, TopicListIsNamedAndAPageThatFitsHasNoScrollBar)
{
    HelpView view([] { return QStringLiteral(";"); });
    view.resize(900, 900);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.findChild<QListWidget*>(QStringLiteral("helpTopics"))->accessibleName(), "Help Topics");
    auto* detail = view.findChild<QScrollArea*>(QStringLiteral("helpDetail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_FALSE(detail->verticalScrollBar()->isVisible()) << "a scroll bar beside a page that fits";
}

namespace {

// How far down `picture` first differs from `background` in its middle column: where the first row's fill begins.
int firstFillRow(const QImage& picture, const QColor& background)
{
    const int x = picture.width() / 2;
    for (int y = 0; y < picture.height(); ++y)
        if (picture.pixelColor(x, y).rgb() != background.rgb())
            return y;
    return -1;
}

} // namespace

// The first topic starts as far down as the settings sidebar's first section, on the sidebar's colour above it, in
// both appearances.
TEST(HelpViewTest, FirstTopicStartsAsFarDownAsTheSidebarsFirstSection)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        UXTheme::shared().apply(dark ? UXTheme::Choice::Dark : UXTheme::Choice::Light, false);
        const QColor background = UXTheme::shared().colors().sidebarBackground;

        UXFooter footer;
        footer.linkTitle = QStringLiteral("Buy Me a Coffee…");
        footer.appName = QStringLiteral("Zivadari");
        footer.version = QStringLiteral("1.0");
        UXSidebar sidebar(UXChrome::Window, QStringLiteral("Zivadari"), footer);
        const UXSection general {QStringLiteral("general"), QStringLiteral("General"), QStringLiteral("gearshape"),
                                 std::nullopt};
        sidebar.setSections({general});
        sidebar.setSelection(general);
        sidebar.resize(HelpView::sidebarWidth, 400);
        sidebar.show();
        QApplication::processEvents();
        const int sectionTop = firstFillRow(sidebar.grab().toImage(), background);
        ASSERT_GT(sectionTop, 0);

        HelpView view([] { return QStringLiteral(";"); });
        view.show();
        QApplication::processEvents();
        auto* topics = probe<QListWidget>(&view, "helpTopics");
        ASSERT_NE(topics, nullptr);
        EXPECT_EQ(firstFillRow(topics->grab().toImage(), background), sectionTop);
    }
    UXTheme::shared().apply(UXTheme::Choice::Light, false);
}

namespace {

// The accessible elements under `iface` that say they have the focus, by name.
void collectFocused(QAccessibleInterface* iface, QStringList& found)
{
    if (!iface)
        return;
    if (iface->state().focused)
        found << iface->text(QAccessible::Name);
    for (int i = 0; i < iface->childCount(); ++i)
        collectFocused(iface->child(i), found);
}

} // namespace

// Walking Help's topics with the arrow keys, each topic in turn is the one focused element of the window, and
// none is once the keyboard has gone to the page's link.
TEST(HelpViewTest, TopicsWalkedWithTheArrowKeysAreEachTheOneFocusedElement)
{
    ItemListAccessible::install();
    HelpView view([] { return QStringLiteral(";"); });
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    auto* topics = probe<QListWidget>(&view, "helpTopics");
    ASSERT_NE(topics, nullptr);
    topics->setFocus();
    const auto focused = [&view] {
        QStringList found;
        collectFocused(QAccessible::queryAccessibleInterface(&view), found);
        return found;
    };
    EXPECT_EQ(focused(), QStringList {topics->item(0)->text()});
    for (int row = 1; row < topics->count(); ++row) {
        QTest::keyClick(topics, Qt::Key_Down);
        ASSERT_EQ(topics->currentRow(), row);
        EXPECT_EQ(focused(), QStringList {topics->item(row)->text()});
    }
    // The Privacy topic's page has a link.
    for (int row = 0; row < topics->count(); ++row)
        if (topics->item(row)->data(Qt::UserRole).toString() == HelpTopics::rawValue(HelpTopic::Privacy))
            topics->setCurrentRow(row);
    auto* link = probe<QWidget>(&view, "helpPrivacyLink");
    ASSERT_NE(link, nullptr);
    link->setFocus();
    EXPECT_EQ(focused(), QStringList {QAccessible::queryAccessibleInterface(link)->text(QAccessible::Name)});
}

// A topic's symbol is in the accent colour, selected or not (the selection's light fill lets the accent show), in
// either appearance.
TEST(HelpViewTest, TopicSymbolsAreInTheAccentColour)
{
    HelpView view([] { return QStringLiteral(";"); });
    auto* topics = view.findChild<QListWidget*>(QStringLiteral("helpTopics"));
    ASSERT_NE(topics, nullptr);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        UXTheme::shared().apply(dark ? UXTheme::Choice::Dark : UXTheme::Choice::Light, false);
        const UXColors colors = UXTheme::shared().colors();
        for (int i = 0; i < topics->count(); ++i) {
            const QIcon icon = topics->item(i)->icon();
            EXPECT_EQ(inkOf(icon.pixmap(QSize(16, 16), 2.0, QIcon::Normal)).rgb(), colors.accent.rgb());
            EXPECT_EQ(inkOf(icon.pixmap(QSize(16, 16), 2.0, QIcon::Selected)).rgb(), colors.accent.rgb());
        }
    }
    UXTheme::shared().apply(UXTheme::Choice::Light, false);
}

// --- Welcome guide

class WelcomeTest : public ShellRig
{
protected:
    WelcomeTest() { accessibility.trusted = false; }

    QWidget* guide() { return app->welcome().window(); }
    WelcomeView* view() { return guide() ? guide()->findChild<WelcomeView*>() : nullptr; }
    bool seen() { return defaults.boolValue(PermissionWindow::hasSeenWelcomeKey).value_or(false); }
};

TEST_F(WelcomeTest, PermissionStepMovesThroughItsThreeFaces)
{
    int requests = 0;
    appPorts.requestTrust = [&] { ++requests; };
    launch();
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(view()->face(), WelcomeView::Face::Continue);
    EXPECT_EQ(probe<UXButton>(guide(), "welcomeDone")->text(), QStringLiteral("Later"));

    probe<QAbstractButton>(guide(), "welcomeContinue")->click();
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(view()->face(), WelcomeView::Face::OpenSettings);
    EXPECT_TRUE(probe(guide(), "welcomeOpenSettings")->isVisible());

    const int starts = tap.startCount;
    accessibility.setTrusted(true);
    EXPECT_EQ(view()->face(), WelcomeView::Face::Granted);
    EXPECT_EQ(probe<UXButton>(guide(), "welcomeDone")->text(), QStringLiteral("Get Started"));
    EXPECT_EQ(labelText(guide(), "welcomePermissionText"),
              QStringLiteral("Done. Abbreviations now turn into text as you type."));
    EXPECT_EQ(tap.startCount, starts + 1) << "a grant starts the expander at once";

    accessibility.setTrusted(false);
    EXPECT_EQ(view()->face(), WelcomeView::Face::OpenSettings) << "a lost grant goes back to where it was";
}

TEST_F(WelcomeTest, AnyCloseCountsAsSeenAndLowersTheCountOnce)
{
    struct Case
    {
        const char* name;
        std::function<void(QWidget*)> close;
    };
    const Case cases[] = {
        {"title bar close", [](QWidget* window) { window->close(); }},
        {"Later", [](QWidget* window) { probe<QAbstractButton>(window, "welcomeDone")->click(); }},
        {"Escape",
         [](QWidget* window) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(window, &escape);
         }},
    };
    launch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.remove(PermissionWindow::hasSeenWelcomeKey);
        app->welcome().show();
        app->welcome().show();
        ASSERT_NE(guide(), nullptr);
        EXPECT_EQ(app->foreground().openWindowCount(), 1);
        c.close(guide());
        EXPECT_TRUE(seen());
        EXPECT_EQ(guide(), nullptr);
        EXPECT_EQ(app->foreground().openWindowCount(), 0);
        QApplication::processEvents();
    }
    app->welcome().show();
    EXPECT_EQ(view()->face(), WelcomeView::Face::Continue) << "a new guide asks again";
}

TEST_F(WelcomeTest, StepsNameTheShortcutAndThePrefix)
{
    defaults.set(QStringLiteral("abbreviationPrefix"), QStringLiteral(";"));
    layout.characters.insert(40, QStringLiteral("k"));
    launch();
    EXPECT_EQ(labelText(guide(), "welcomeSearchText"),
              QStringLiteral("Press Ctrl+Shift+Space anywhere to find a snippet and insert it."));
    EXPECT_TRUE(labelText(guide(), "welcomeTrayText").endsWith(QStringLiteral("type ;thx in any text field.")));

    app->preferences().setSearchShortcut(KeyShortcut {40, KeyShortcut::ctrl | KeyShortcut::shift});
    EXPECT_EQ(labelText(guide(), "welcomeSearchText"),
              QStringLiteral("Press Ctrl+Shift+K anywhere to find a snippet and insert it."));
    app->preferences().setSearchShortcut(std::nullopt);
    EXPECT_EQ(labelText(guide(), "welcomeSearchText"),
              QStringLiteral("Set a shortcut to find a snippet and insert it from anywhere."));
    app->preferences().setPrefix(QString());
    EXPECT_TRUE(labelText(guide(), "welcomeTrayText").endsWith(QStringLiteral("type thx in any text field.")));
}

void writeText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Someone coming from other text expanders: their folders under ~/.config are offered on the guide, and one click
// brings their snippets, one result alert per folder; without such folders there is no import step.
TEST_F(WelcomeTest, FoldersOfOtherTextExpandersAreOfferedForImport)
{
    const QString config = home.file(QStringLiteral("config"));
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    launch();
    EXPECT_EQ(guide()->findChild<QWidget*>(QStringLiteral("welcomeImport")), nullptr);
    app->welcome().close();

    QDir().mkpath(config + QStringLiteral("/autokey/data/Mine"));
    QDir().mkpath(config + QStringLiteral("/espanso/match"));
    writeText(config + QStringLiteral("/autokey/data/Mine/Thanks.txt"), "Thank you!");
    writeText(config + QStringLiteral("/autokey/data/Mine/.Thanks.json"),
              R"({"type": "phrase", "abbreviation": {"abbreviations": ["tyv"]}})");
    writeText(config + QStringLiteral("/espanso/match/base.yml"), "matches:\n  - trigger: ':bye'\n    replace: Bye\n");
    app->welcome().show();
    EXPECT_EQ(labelText(guide(), "welcomeImportText"),
              QStringLiteral("Snippets from AutoKey and espanso were found on this computer. Import them: each of "
                             "their folders or files becomes a group here, and nothing there changes."));

    // Each result alert is closed as the user would; the second import starts once the first alert is gone.
    QStringList alerts;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            alerts << box->text();
            box->accept();
            // As the window manager does when an alert closes: the guide has the keyboard again, where the next
            // result is shown.
            QApplication::setActiveWindow(guide()->window());
        }
    });
    closer.start(20);
    QApplication::setActiveWindow(guide()->window());
    auto* import = probe<QAbstractButton>(guide(), "welcomeImport");
    import->click();
    EXPECT_FALSE(import->isEnabled());
    test::waitUntil([&] { return alerts.size() >= 2; }, 20'000);
    EXPECT_EQ(alerts, (QStringList {"1 snippet imported", "1 snippet imported"}));
    QStringList abbreviations;
    for (const Snippet& s : app->store().library().snippets)
        abbreviations << s.abbreviation;
    EXPECT_TRUE(abbreviations.contains("tyv"));
    EXPECT_TRUE(abbreviations.contains(":bye"));
    qunsetenv("XDG_CONFIG_HOME");
}

// A program that holds the search shortcut: the guide and the tray say the shortcut is taken and lead to the page
// where it is changed, and the tray does not offer the dead shortcut.
TEST_F(WelcomeTest, ASearchShortcutAnotherProgramHoldsIsSaidToBeTaken)
{
    FakeHotKeys hotKeys;
    hotKeys.taken.insert({keys::Space, KeyShortcut::ctrl | KeyShortcut::shift});
    PlatformServices services = platformServices();
    services.hotKeys = &hotKeys;
    make(services);
    layout.characters.insert(40, QStringLiteral("k"));
    QStringList shown;
    app->ports().showSettings = [&](std::optional<SettingsSection> section) {
        shown << (section ? settingsSections::id(*section) : QStringLiteral("last"));
    };
    launch();

    EXPECT_EQ(
        labelText(guide(), "welcomeSearchText"),
        QStringLiteral("Ctrl+Shift+Space is taken by another program, often the window manager. Click Customize to "
                       "choose another shortcut to find a snippet and insert it from anywhere."));
    EXPECT_EQ(trayRow(QStringLiteral("Search Zivadari…"))->text(), QStringLiteral("Search Zivadari…"));
    QAction* customize = trayRow(QStringLiteral("Search Shortcut Is Taken: Customize…"));
    ASSERT_NE(customize, nullptr);
    customize->trigger();
    EXPECT_EQ(shown, QStringList {settingsSections::id(SettingsSection::General)});

    // A free shortcut chosen: the guide names it again and the tray offers it.
    app->preferences().setSearchShortcut(KeyShortcut {40, KeyShortcut::ctrl | KeyShortcut::shift});
    EXPECT_EQ(labelText(guide(), "welcomeSearchText"),
              QStringLiteral("Press Ctrl+Shift+K anywhere to find a snippet and insert it."));
    EXPECT_EQ(trayRow(QStringLiteral("Search Zivadari…"))->text(), QStringLiteral("Search Zivadari…\tCtrl+Shift+K"));
    EXPECT_EQ(trayRow(QStringLiteral("Search Shortcut Is Taken: Customize…")), nullptr);
}

// The guide and the tray name the search shortcut only where a press of it reaches the program: a grabbed key
// (X11), or one the desktop's portal binds. Where the desktop has no portal, refuses, or binds the other shortcut
// only, the tray row shows no key and the guide gives the command to bind instead, as soon as the desktop answers.
TEST_F(WelcomeTest, TheSearchShortcutIsNamedOnlyWhereItReachesTheProgram)
{
    using State = GlobalShortcuts::State;
    const QString press = QStringLiteral("Press Ctrl+Shift+Space anywhere to find a snippet and insert it.");
    const QString bind =
        QStringLiteral("This desktop passes no shortcut on to Lumeno Zivadari. To find a snippet and insert it from "
                       "anywhere, bind a key to this command in the desktop's keyboard settings:\n") +
        CommandLine::commandToBind(QStringLiteral("--search"));
    const QString keyed = QStringLiteral("Search Zivadari…\tCtrl+Shift+Space");
    const QString bare = QStringLiteral("Search Zivadari…");
    struct Case
    {
        const char* name;
        bool portal; // a Wayland session, whose desktop binds the shortcuts
        std::optional<State> answer; // none: the desktop has not answered yet
        QList<GlobalShortcuts::Binding> bindings;
        QString guide;
        QString tray;
    };
    const std::vector<Case> cases {
        {"X11: the grabbed key", false, std::nullopt, {}, press, keyed},
        {"Wayland, the desktop not answered yet", true, std::nullopt, {}, press, keyed},
        {"Wayland, the desktop bound it", true, State::Bound, {{"search", "Ctrl+Shift+Space"}}, press, keyed},
        {"Wayland without the portal (sway, GNOME before 48)", true, State::Missing, {}, bind, bare},
        {"Wayland, the user cancelled the desktop's dialog", true, State::Refused, {}, bind, bare},
        {"Wayland, the desktop bound the clipboard shortcut only",
         true,
         State::Bound,
         {{"clipboard-history", {}}},
         bind,
         bare},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHotKeys hotKeys;
        FakeGlobalShortcuts desktopShortcuts;
        FakeStatusItem caseTray; // the tray of this case's application alone
        PlatformServices services = platformServices();
        services.hotKeys = &hotKeys;
        services.statusItem = &caseTray;
        if (c.portal)
            services.globalShortcuts = &desktopShortcuts;
        make(services);
        launch();
        if (c.answer)
            desktopShortcuts.answer(*c.answer, c.bindings);
        EXPECT_EQ(labelText(guide(), "welcomeSearchText"), c.guide);
        EXPECT_EQ(row(caseTray.openMenu(), bare)->text(), c.tray);
        app.reset();
        defaults.remove(PermissionWindow::hasSeenWelcomeKey);
        QApplication::processEvents();
    }
}

TEST_F(WelcomeTest, LoginSwitchShowsWhatReallyHappened)
{
    QStringList errors;
    appPorts.showError = [&](const QString& error) { errors << error; };
    launch();
    auto* login = probe<UXSwitch>(guide(), "welcomeLaunchAtLogin");
    login->click();
    EXPECT_TRUE(loginItem.enabled);
    EXPECT_TRUE(login->isChecked());

    loginItem.failure = QStringLiteral("The autostart folder is read-only.");
    login->click();
    EXPECT_TRUE(login->isChecked()) << "the failed change is not shown as done";
    EXPECT_EQ(errors, QStringList {loginItem.failure});
}

TEST_F(WelcomeTest, ABuildTreesProgramSaysThatOpenAtLoginLastsOnlyAsLongAsItsFolder)
{
    loginItem.buildTree = true;
    launch();
    const QString text = labelText(guide(), "welcomeTrayText");
    EXPECT_TRUE(text.startsWith(QStringLiteral("Click the braces icon"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("This copy runs from its build folder: “Open at login” starts it only "
                                             "while that folder stays. An installed copy takes the entry over when it "
                                             "first starts.")))
        << text.toStdString();
}

TEST_F(WelcomeTest, OpenSettingsAndCustomizeReachTheirTargets)
{
    int accessibilitySettings = 0;
    appPorts.openAccessibilitySettings = [&] { ++accessibilitySettings; };
    make();
    std::optional<SettingsSection> section;
    app->ports().showSettings = [&](std::optional<SettingsSection> s) { section = s; };
    launch();
    probe<QAbstractButton>(guide(), "welcomeContinue")->click();
    probe<QAbstractButton>(guide(), "welcomeOpenSettings")->click();
    EXPECT_EQ(accessibilitySettings, 1);
    probe<QAbstractButton>(guide(), "welcomeCustomize")->click();
    EXPECT_EQ(section, SettingsSection::General);
}

// In a Wayland session the guide's first step is the input source: the engine runs, the user chooses it.
class WaylandWelcomeTest : public WelcomeTest
{
protected:
    // The application goes before the engine and the sources it uses.
    ~WaylandWelcomeTest() override { app.reset(); }

    Application& launchOn(const char* currentDesktop)
    {
        PlatformServices services = platformServices();
        services.inputMethod = &engine;
        services.inputSources = &sources;
        services.waylandSession = true;
        services.currentDesktop = QString::fromLatin1(currentDesktop);
        make(services);
        return launch();
    }
    QString stepText() { return labelText(guide(), "welcomePermissionText"); }
    bool shows(const char* name) { return probe(guide(), name) && probe(guide(), name)->isVisible(); }

    FakeInputMethodEngine engine;
    FakeInputSources sources;
};

TEST_F(WaylandWelcomeTest, OnGnomeTheGuideAddsTheInputSourceBesideTheUsersLayoutThenSeesItChosen)
{
    engine.chosen = false;
    sources.list = {{QStringLiteral("xkb"), QStringLiteral("de")}, {QStringLiteral("ibus"), QStringLiteral("anthy")}};
    launchOn("ubuntu:GNOME");
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(view()->inputSourceFace(), WelcomeView::InputSourceFace::Add);
    EXPECT_TRUE(shows("welcomeAddInputSource"));
    EXPECT_FALSE(shows("welcomeContinue")) << "no permission to ask for on Wayland";
    EXPECT_TRUE(stepText().contains(QStringLiteral("your keyboard layout stays as it is")));

    probe<QAbstractButton>(guide(), "welcomeAddInputSource")->click();
    const QList<InputSource> added {{QStringLiteral("xkb"), QStringLiteral("de")},
                                    {QStringLiteral("ibus"), QStringLiteral("lumeno-zivadari:de")},
                                    {QStringLiteral("ibus"), QStringLiteral("anthy")}};
    EXPECT_EQ(sources.list, added);
    EXPECT_EQ(view()->inputSourceFace(), WelcomeView::InputSourceFace::Choose);
    EXPECT_TRUE(stepText().contains(QStringLiteral("Super+Space")));
    EXPECT_EQ(probe<UXButton>(guide(), "welcomeDone")->text(), QStringLiteral("Later"));

    // Nothing asks the engine on a timer: the guide waits for its notice.
    const int asked = engine.answersRead;
    scheduler.advance(3600);
    EXPECT_EQ(engine.answersRead, asked);
    EXPECT_EQ(view()->inputSourceFace(), WelcomeView::InputSourceFace::Choose);
    // The user picks it in GNOME's menu; IBus tells the engine, and the guide shows it at once.
    engine.setChosen(true);
    EXPECT_EQ(view()->inputSourceFace(), WelcomeView::InputSourceFace::Chosen);
    EXPECT_TRUE(shows("welcomeGranted"));
    EXPECT_EQ(stepText(), QStringLiteral("Done. Abbreviations now turn into text as you type."));
    EXPECT_EQ(probe<UXButton>(guide(), "welcomeDone")->text(), QStringLiteral("Get Started"));
}

// The user adds the input source in GNOME's settings rather than with the guide's button: the guide follows.
TEST_F(WaylandWelcomeTest, AnInputSourceAddedInGnomesSettingsShowsAtOnce)
{
    engine.chosen = false;
    sources.list = {{QStringLiteral("xkb"), QStringLiteral("us")}};
    launchOn("GNOME");
    EXPECT_EQ(view()->inputSourceFace(), WelcomeView::InputSourceFace::Add);
    sources.editElsewhere({{QStringLiteral("xkb"), QStringLiteral("us")},
                           {QStringLiteral("ibus"), QStringLiteral("lumeno-zivadari:us")}});
    EXPECT_EQ(view()->inputSourceFace(), WelcomeView::InputSourceFace::Choose);
    EXPECT_TRUE(stepText().contains(QStringLiteral("Super+Space")));
    EXPECT_FALSE(shows("welcomeAddInputSource"));
}

TEST_F(WaylandWelcomeTest, TheGuideOpensAtStartUntilTheInputSourceIsChosen)
{
    defaults.set(PermissionWindow::hasSeenWelcomeKey, true);
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "chosen" : "not chosen");
        engine.chosen = chosen;
        launchOn("GNOME");
        EXPECT_EQ(guide() && guide()->isVisible(), !chosen);
        app.reset();
    }
}

TEST_F(WaylandWelcomeTest, ARefusedListIsSaidAndTheSourcesStayAsTheyWere)
{
    engine.chosen = false;
    sources.refuse = true;
    sources.list = {{QStringLiteral("xkb"), QStringLiteral("us")}};
    launchOn("GNOME");
    probe<QAbstractButton>(guide(), "welcomeAddInputSource")->click();
    EXPECT_EQ(sources.writes, 1);
    EXPECT_EQ(sources.list.size(), 1);
    EXPECT_EQ(view()->inputSourceFace(), WelcomeView::InputSourceFace::Add);
    EXPECT_TRUE(stepText().startsWith(QStringLiteral("GNOME did not take the input source.")));
}

// IBus lists only the engines of installed component files: without one, adding the source would do nothing.
TEST_F(WaylandWelcomeTest, WithoutTheComponentFileTheGuideSaysWhatToInstall)
{
    engine.chosen = false;
    engine.listed = false;
    sources.list = {{QStringLiteral("xkb"), QStringLiteral("us")}};
    launchOn("GNOME");
    EXPECT_EQ(view()->inputSourceFace(), WelcomeView::InputSourceFace::Install);
    EXPECT_TRUE(stepText().contains(QStringLiteral("sudo make install-ibus-component")));
    EXPECT_FALSE(shows("welcomeAddInputSource"));
    EXPECT_TRUE(shows("welcomeHelp"));

    // Installed and IBus restarted: the engine says so, and the guide offers to add it.
    engine.setListed(true);
    EXPECT_EQ(view()->inputSourceFace(), WelcomeView::InputSourceFace::Add);
    EXPECT_TRUE(shows("welcomeAddInputSource"));
}

TEST_F(WaylandWelcomeTest, ElsewhereTheGuideSaysWhereToChooseItAndOffersHelp)
{
    const struct
    {
        const char* desktop;
        bool gnomeList;
        const char* says;
    } cases[] = {
        {"KDE", true, "Virtual Keyboard"},
        {"sway", true, "Start IBus with your session"},
        {"GNOME", false, "Settings › Keyboard"}, // without GNOME's settings schemas
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktop);
        engine.chosen = false;
        sources.isAvailable = c.gnomeList;
        launchOn(c.desktop);
        EXPECT_EQ(view()->inputSourceFace(), WelcomeView::InputSourceFace::Explain);
        EXPECT_TRUE(stepText().contains(QString::fromUtf8(c.says))) << stepText().toStdString();
        EXPECT_FALSE(shows("welcomeAddInputSource"));
        ASSERT_TRUE(shows("welcomeHelp"));
        probe<QAbstractButton>(guide(), "welcomeHelp")->click();
        EXPECT_NE(app->windows().window(AppWindows::helpKey), nullptr);
        EXPECT_EQ(sources.writes, 0);
        app.reset();
    }
}

// Return and Space press the button that has the keyboard, as on any Linux desktop; Return means the bottom button
// only while no button has it, which is how the guide opens.
TEST_F(WelcomeTest, ReturnPressesTheFocusedButtonAndTheBottomOneOnlyWhenNoneHasTheKeyboard)
{
    make();
    int customized = 0;
    app->ports().showSettings = [&](std::optional<SettingsSection>) { ++customized; };
    launch();
    const auto activeGuide = [&] {
        QApplication::setActiveWindow(guide());
        return QTest::qWaitForWindowActive(guide());
    };
    ASSERT_TRUE(activeGuide());
    auto* customize = probe<QAbstractButton>(guide(), "welcomeCustomize");
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(QApplication::focusWidget())) << "a button has the keyboard at once";

    customize->setFocus(Qt::TabFocusReason);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QTest::keyClick(QApplication::focusWidget(), key);
        QApplication::processEvents();
        ASSERT_NE(guide(), nullptr) << "the guide closed";
    }
    EXPECT_EQ(customized, 3);

    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(guide(), nullptr) << "Return did not press the bottom button";
    EXPECT_EQ(customized, 3);
}

TEST(AccessibilitySettings, WaylandIsExplainedOtherwiseTheDesktopsProgramOpens)
{
    const auto none = [](const QString&) { return QString(); };
    const auto kde = [](const QString& name) {
        return name == QLatin1String("systemsettings") ? QStringLiteral("/usr/bin/systemsettings") : QString();
    };
    EXPECT_TRUE(accessibilitySettingsPlan(true, kde).program.isEmpty());
    EXPECT_TRUE(accessibilitySettingsPlan(true, kde).explanation.contains(QStringLiteral("Wayland")));
    const AccessibilitySettingsPlan plan = accessibilitySettingsPlan(false, kde);
    EXPECT_EQ(plan.program, QStringLiteral("/usr/bin/systemsettings"));
    EXPECT_EQ(plan.arguments, QStringList {QStringLiteral("kcm_access")});
    EXPECT_TRUE(accessibilitySettingsPlan(false, none).program.isEmpty());
    EXPECT_FALSE(accessibilitySettingsPlan(false, none).explanation.isEmpty());
}

// --- Application menus

// A stand-in for the snippet editor: it counts the Format actions it takes.
class BoldEditor : public QLineEdit, public FormatTarget
{
public:
    int bold = 0;
    int others = 0;
    void toggleBold() override { ++bold; }
    void toggleItalic() override { ++others; }
    void toggleUnderline() override { ++others; }
    void showLinkSheet() override { ++others; }
    void removeLink() override { ++others; }
    void toggleBulletedList() override { ++others; }
    void toggleNumberedList() override { ++others; }
    void choosePicture() override { ++others; }
    void confirmPlainText() override { ++others; }
};

// Every port of the shell, as an idle shell answers: no update announced, no check running, no review sent.
ShellPorts idleShellPorts()
{
    ShellPorts ports;
    ports.showSettings = [](std::optional<SettingsSection>) {};
    ports.showLibrary = ports.newSnippet = ports.newGroup = [] {};
    ports.importSnippets = ports.exportSnippets = [] {};
    ports.showUpdateAlert = ports.checkForUpdates = ports.openIdeasPage = [] {};
    ports.availableUpdateVersion = [] { return std::optional<QString>(); };
    ports.isCheckingForUpdates = [] { return false; };
    ports.reviewSent = [] { return false; };
    ports.makeReviewView = [](std::function<void()>) -> QWidget* { return nullptr; };
    return ports;
}

QStringList titles(QMenu& menu)
{
    QStringList out;
    for (QAction* action : menu.actions())
        out << (action->isSeparator() ? QStringLiteral("-")
                                      : action->text() +
                        (action->shortcut().isEmpty() ? QString()
                                                      : QStringLiteral(" ") + action->shortcut().toString()));
    return out;
}

// The menus as Linux programs have them: File, Edit, Format and Help with their Alt letters, Quit last in File,
// Preferences in Edit, Help on F1 and About last in Help, and keys for Import and Export.
TEST(AppMenusTest, MenusHoldTheirRowsAndKeys)
{
    ShellPorts ports = idleShellPorts();
    bool sent = false;
    ports.reviewSent = [&] { return sent; };
    AppMenus menus(ports, {});
    QMenuBar bar;
    menus.install(bar);
    QStringList bars;
    for (QAction* menu : bar.actions())
        bars << menu->text();
    EXPECT_EQ(bars, (QStringList {"&File", "&Edit", "F&ormat", "&Help"}));
    QMenu file, edit, help;
    menus.fillFileMenu(file);
    EXPECT_EQ(titles(file),
              (QStringList {"New Snippet Ctrl+N", "New Group Ctrl+Shift+N", "-", "Open Zivadari Ctrl+Shift+L",
                            "Search Zivadari…", "Clipboard History…", "-", "Import Zivadari… Ctrl+Shift+I",
                            "Export Zivadari… Ctrl+Shift+E", "-", "Quit Lumeno Zivadari Ctrl+Q"}));
    menus.fillEditMenu(edit);
    EXPECT_EQ(titles(edit), QStringList {"Preferences… Ctrl+,"});
    sent = true;
    menus.fillHelpMenu(help);
    EXPECT_EQ(titles(help),
              (QStringList {"Zivadari Help F1", siteRoot().host() + " Help", "Welcome Guide", "-", "Check for Updates…",
                            "Review Sent", "Suggest a Feature…", "Contact Support", "-", "About Zivadari"}));
    EXPECT_FALSE(help.actions()[5]->isEnabled());

    // No key of one row does another's work, the Format menu's included.
    QStringList keys;
    for (QAction* menu : bar.actions())
        for (QAction* row : menu->menu()->actions())
            if (!row->shortcut().isEmpty())
                keys << row->shortcut().toString();
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size()) << keys.join(' ').toStdString();
}

// F10 opens the first menu of the bar, with no mouse and no Alt letter.
TEST(AppMenusTest, F10OpensTheFileMenu)
{
    ShellPorts ports = idleShellPorts();
    AppMenus menus(ports, {});
    QWidget window;
    auto* bar = new QMenuBar(&window);
    menus.install(*bar);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QMenu* file = bar->findChild<QMenu*>(QStringLiteral("fileMenu"));
    ASSERT_NE(file, nullptr);
    QTest::keyClick(&window, Qt::Key_F10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 2000)) << "F10 opened no menu";
    EXPECT_EQ(bar->activeAction(), file->menuAction());
    file->close();
}

TEST(AppMenusTest, UpdateRowComesFirstWhileAnnounced)
{
    ShellPorts ports = idleShellPorts();
    ports.availableUpdateVersion = [] { return std::optional<QString>(QStringLiteral("3.0")); };
    ports.isCheckingForUpdates = [] { return true; };
    AppMenus menus(ports, {});
    QMenu help;
    menus.fillHelpMenu(help);
    EXPECT_EQ(help.actions()[0]->text(), QStringLiteral("Update Available: Zivadari 3.0…"));
    EXPECT_FALSE(help.actions()[5]->isEnabled()) << "no second check while one runs";
}

TEST(AppMenusTest, NewSnippetShowsTheLibraryFirst)
{
    ShellPorts ports = idleShellPorts();
    QStringList calls;
    ports.showLibrary = [&] { calls << QStringLiteral("library"); };
    ports.newSnippet = [&] { calls << QStringLiteral("snippet"); };
    ports.newGroup = [&] { calls << QStringLiteral("group"); };
    AppMenus menus(ports, {});
    QMenu file;
    menus.fillFileMenu(file);
    file.actions()[0]->trigger();
    file.actions()[1]->trigger();
    EXPECT_EQ(calls, (QStringList {"library", "snippet", "library", "group"}));
}

TEST(AppMenusTest, FormatRowsGoToTheFocusedEditorOrNowhere)
{
    QWidget window;
    auto* editor = new BoldEditor;
    auto* inner = new QLineEdit(editor);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(editor);
    auto* other = new QLineEdit;
    layout->addWidget(other);
    window.show();
    QApplication::setActiveWindow(&window);

    QMenu format;
    AppMenus::fillFormatMenu(format);
    EXPECT_EQ(titles(format),
              (QStringList {"Bold Ctrl+B", "Italic Ctrl+I", "Underline Ctrl+U", "-", "Link… Ctrl+K", "Remove Link", "-",
                            "Bulleted List", "Numbered List", "-", "Insert Picture…", "-", "Plain Text"}));
    inner->setFocus();
    format.actions()[0]->trigger();
    EXPECT_EQ(editor->bold, 1) << "a parent of the focused widget answers";
    other->setFocus();
    format.actions()[0]->trigger();
    EXPECT_EQ(editor->bold, 1);
    EXPECT_FALSE(AppMenus::sendToFocus(&FormatTarget::toggleItalic));
    EXPECT_EQ(editor->others, 0);
}

TEST(AppMenusTest, FormatRowsReachTheSnippetTextView)
{
    QWidget window;
    auto* view = new SnippetTextView(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(view);
    window.show();
    QApplication::setActiveWindow(&window);
    view->setFocus();
    QMenu format;
    AppMenus::fillFormatMenu(format);

    // Bold, italic and underline apply to what is typed next.
    for (int row : {0, 1, 2})
        format.actions()[row]->trigger();
    view->insertPlainText(QStringLiteral("x"));
    const QTextCharFormat typed = view->currentCharFormat();
    EXPECT_TRUE(typed.font().bold());
    EXPECT_TRUE(typed.font().italic());
    EXPECT_TRUE(typed.fontUnderline());
    // The rows that open a sheet or a chooser reach the view too.
    EXPECT_EQ(FormatTarget::focused(), static_cast<FormatTarget*>(view));
}

TEST(WebPageTest, SupportMailHasTheSubjectAndRefusesBrokenAddresses)
{
    EXPECT_EQ(supportMailUrl(QStringLiteral("help@lumeno.example")).toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:help@lumeno.example?subject=Lumeno%20Zivadari"));
    for (const char* broken : {"", "no-at-sign", "a@b?cc=x@y", "two@@signs", "a b@c"})
        EXPECT_TRUE(supportMailUrl(QString::fromLatin1(broken)).isEmpty()) << broken;
}

} // namespace
