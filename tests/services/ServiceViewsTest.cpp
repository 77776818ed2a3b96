#include "services/ServiceViews.h"
#include "core/Defaults.h"
#include "services/InstallCount.h"
#include "services/InstallCountSettingsSection.h"
#include "services/Review.h"
#include "services/ReviewSettingsSection.h"
#include "services/ReviewTextEditor.h"
#include "services/ReviewView.h"
#include "services/SelfUpdate.h"
#include "services/SelfUpdateView.h"
#include "services/SelfUpdateWindow.h"
#include "services/StarRating.h"
#include "services/UpdateAlertDialog.h"
#include "services/UpdateAlertDialogs.h"
#include "services/UpdateSettingsSection.h"
#include "services/Updates.h"
#include "support/Child.h"
#include "support/FakeHttpTransport.h"
#include "support/FakeUpdateAlerts.h"
#include "support/ManualScheduler.h"
#include "support/TempDir.h"
#include "uikit/UXButton.h"
#include "uikit/UXLabel.h"
#include "uikit/UXLinkButton.h"
#include "uikit/UXSwitch.h"
#include "uikit/UXToggleRow.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zv {
namespace {

using Button = UpdateAlert::Button;
using Kind = SelfUpdateProgress::Phase::Kind;
using test::child;

const QString kSite = QStringLiteral("zivadari.example");
const QByteArray kManifest = R"({"version":"2.0","build":200,"download":"https://zivadari.example/download"})";

// The models of the views, wired to doubles: requests are answered by the test, alerts stay open until answered.
class ServiceViewsTest : public ::testing::Test
{
public:
    ServiceEnvironment environment()
    {
        ServiceEnvironment e;
        e.siteRoot = QUrl(QStringLiteral("https://zivadari.example/"));
        e.appBuildNumber = [] { return qint64(100); };
        e.appShortVersion = [] { return QStringLiteral("1.3"); };
        e.supportPage = [] { return QUrl(QStringLiteral("https://zivadari.example/support")); };
        e.openUrl = [this](const QUrl& url) { opened.push_back(url); };
        e.osVersion = OsVersion {12, 4, 0};
        return e;
    }

    // A successful check that finds `manifest`; its announcement is answered "Later".
    void findUpdate()
    {
        updates.check(false);
        transport.answer(200, kManifest);
        if (alerts.openCount() > 0)
            alerts.answer(Button::Later);
    }

    test::ManualScheduler clock;
    test::FakeHttpTransport transport;
    Defaults defaults;
    test::FakeUpdateAlerts alerts;
    std::vector<QUrl> opened;
    std::vector<UpdateManifest> installed;
    UpdateRoute route = UpdateRoute::InPlace;
    Updates updates {{transport, clock, clock, defaults, alerts},
                     {[this](const UpdateManifest& m) { installed.push_back(m); }, [this] { return route; }},
                     environment()};
    InstallCount::Deps countDeps {transport, clock, clock, defaults, nullptr};
    InstallCount count {countDeps, environment(), false};
    Review review {countDeps, environment()};
};

// ---- Update alerts

// The dialog's button for an answer, as its object name marks it.
QAbstractButton* buttonFor(const QWidget& dialog, Button button)
{
    return child<QAbstractButton>(dialog, QStringLiteral("alertButton%1").arg(int(button)));
}

TEST(UpdateAlertDialog, ButtonsInTheAlertsOrderWithTheFirstAsDefaultAndLaterOrCancelOnEscape)
{
    UpdateManifest plain = *UpdateManifest::decode(kManifest);
    UpdateManifest withNotes = plain;
    withNotes.notes = QUrl(QStringLiteral("https://zivadari.example/notes"));
    UpdateManifest critical = plain;
    critical.critical = true;
    struct Case
    {
        const char* name;
        UpdateAlert alert;
        QStringList titles;
        Button escape;
        bool warningIcon;
    };
    const Case cases[] = {
        {"no notes",
         UpdateAlert::updateAvailable(plain, QStringLiteral("1.3"), kSite),
         {"Update", "Later"},
         Button::Later,
         false},
        {"notes",
         UpdateAlert::updateAvailable(withNotes, QStringLiteral("1.3"), kSite),
         {"Update", "What's New", "Later"},
         Button::Later,
         false},
        {"critical",
         UpdateAlert::updateAvailable(critical, QStringLiteral("1.3"), kSite),
         {"Update", "Later"},
         Button::Later,
         true},
        {"by hand",
         UpdateAlert::updateAvailable(withNotes, QStringLiteral("1.3"), kSite, UpdateRoute::ManualDownload),
         {"Download", "What's New", "Later"},
         Button::Later,
         false},
        {"with the system's packages",
         UpdateAlert::updateAvailable(withNotes, QStringLiteral("1.3"), kSite, UpdateRoute::SystemPackages),
         {"OK", "What's New"},
         Button::Ok,
         false},
        {"up to date", UpdateAlert::upToDate(QStringLiteral("1.3")), {"OK"}, Button::Ok, false},
        {"install failed",
         UpdateAlert::installFailed(QStringLiteral("zivadari.example")),
         {"Download", "Cancel"},
         Button::Cancel,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateAlertDialog dialog(c.alert);
        QStringList titles;
        for (const Button b : c.alert.buttons)
            titles << buttonFor(dialog, b)->text();
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(static_cast<QAbstractButton*>(dialog.defaultButton()), buttonFor(dialog, c.alert.buttons.front()));
        EXPECT_EQ(dialog.escapeButton(), buttonFor(dialog, c.escape));
        EXPECT_EQ(dialog.icon() == QMessageBox::Warning, c.warningIcon);
        EXPECT_EQ(dialog.textFormat(), Qt::PlainText);
        EXPECT_EQ(dialog.text(), c.alert.message);
        EXPECT_EQ(dialog.informativeText(), c.alert.informative);
    }
}

TEST(UpdateAlertDialogs, AnswersWithTheButtonClickedOrAsEscapeWhenClosedOtherwise)
{
    UpdateManifest withNotes = *UpdateManifest::decode(kManifest);
    withNotes.notes = QUrl(QStringLiteral("https://zivadari.example/notes"));
    const UpdateAlert alert = UpdateAlert::updateAvailable(withNotes, QStringLiteral("1.3"), kSite);
    UpdateAlertDialogs dialogs;
    for (const Button clicked : {Button::Update, Button::WhatsNew, Button::Later}) {
        SCOPED_TRACE(int(clicked));
        std::vector<Button> answers;
        dialogs.show(alert, [&](Button b) { answers.push_back(b); });
        ASSERT_TRUE(dialogs.current());
        EXPECT_EQ(dialogs.current()->windowModality(), Qt::ApplicationModal);
        buttonFor(*dialogs.current(), clicked)->click();
        EXPECT_EQ(answers, std::vector<Button> {clicked});
    }
    std::vector<Button> answers;
    dialogs.show(alert, [&](Button b) { answers.push_back(b); });
    dialogs.current()->reject();
    EXPECT_EQ(answers, std::vector<Button> {Button::Later});
}

// ---- Progress panel

TEST(SelfUpdateView, EachPhaseShowsItsStatusBarAndButtons)
{
    struct Case
    {
        const char* name;
        SelfUpdateProgress::Phase phase;
        QString status;
        bool bar;
        int barMaximum; // 0: turning without a value
        int barValue;
        bool cancel;
        bool restart;
    };
    const Case cases[] = {
        {"preparing", {Kind::Preparing, std::nullopt}, "Getting ready…", true, 0, 0, true, false},
        {"downloading, no size", {Kind::Downloading, std::nullopt}, "Downloading…", true, 0, 0, true, false},
        {"downloading 40 %", {Kind::Downloading, 0.4}, "Downloading…", true, 1000, 400, true, false},
        {"downloading, full", {Kind::Downloading, 1.0}, "Downloading…", true, 1000, 1000, true, false},
        {"installing",
         {Kind::Installing, std::nullopt},
         "Installing. Lumeno Zivadari opens again in a moment.",
         true,
         0,
         0,
         false,
         false},
        {"waiting to quit",
         {Kind::WaitingToQuit, std::nullopt},
         "Lumeno Zivadari needs to quit to finish. Then click Restart Zivadari.",
         false,
         0,
         0,
         false,
         true},
    };
    SelfUpdateProgress progress;
    SelfUpdateView view(
        progress, [] {}, [] {});
    view.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        progress.setPhase(c.phase);
        EXPECT_EQ(child<UXLabel>(view, "updateStatus")->text(), c.status);
        const auto* bar = child<QProgressBar>(view, "updateBar");
        EXPECT_EQ(bar->isVisible(), c.bar);
        if (c.bar) {
            EXPECT_EQ(bar->maximum(), c.barMaximum);
        }
        if (c.barMaximum) {
            EXPECT_EQ(bar->value(), c.barValue);
        }
        EXPECT_EQ(child(view, "updateCancel")->isVisible(), c.cancel);
        EXPECT_EQ(child(view, "updateRestart")->isVisible(), c.restart);
    }
}

TEST(SelfUpdateView, EscapeCancelsAndReturnRestartsOnlyWhereThoseButtonsShow)
{
    SelfUpdateProgress progress;
    int cancels = 0, quits = 0;
    SelfUpdateView view(
        progress, [&] { ++cancels; }, [&] { ++quits; });
    view.show();
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(quits, 0);
    progress.setPhase({Kind::WaitingToQuit, std::nullopt});
    QTest::keyClick(&view, Qt::Key_Escape);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(quits, 1);
}

// An installer with its real progress window, over a program of the user's own.
struct ProgressWindowRig
{
    explicit ProgressWindowRig(ServiceViewsTest& t)
        : update({t.transport, t.clock, t.clock, t.alerts, panel}, {}, config(program()), t.environment())
    {
        panel.attach(&update);
    }
    QString program()
    {
        const QString path = folder.file(QStringLiteral("lumeno-zivadari"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        return path;
    }
    static SelfUpdate::Config config(const QString& program)
    {
        SelfUpdate::Config c;
        c.programPath = program;
        c.publicKeys = {QByteArray(32, 'k')};
        c.target = QStringLiteral("testos-1-x86_64");
        return c;
    }

    test::TempDir folder;
    SelfUpdateWindow panel;
    SelfUpdate update;
};

TEST_F(ServiceViewsTest, ProgressWindowOpensWithTheInstallerAndItsCancelClosesItWithoutAnAlert)
{
    ProgressWindowRig rig(*this);
    SelfUpdateWindow& panel = rig.panel;
    SelfUpdate& update = rig.update;

    update.start(*UpdateManifest::decode(kManifest));
    ASSERT_TRUE(panel.window());
    EXPECT_TRUE(panel.window()->isVisible());
    EXPECT_EQ(panel.window()->windowTitle(), QStringLiteral("Zivadari Update"));
    EXPECT_FALSE(panel.window()->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(transport.pendingCount(), 1);

    panel.window()->findChild<UXButton*>(QStringLiteral("updateCancel"))->click();
    EXPECT_FALSE(panel.window()->isVisible());
    EXPECT_EQ(transport.pendingCount(), 0);
    EXPECT_EQ(alerts.openCount(), 0);
}

TEST_F(ServiceViewsTest, ClosingTheProgressWindowCancelsAndAnotherStartBringsTheRunningOneBack)
{
    ProgressWindowRig rig(*this);
    QWidget* window = nullptr;
    rig.update.start(*UpdateManifest::decode(kManifest));
    window = rig.panel.window();
    ASSERT_TRUE(window);
    // Closed by the window manager: nothing goes on unseen.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(rig.update.isPanelOpen());
    EXPECT_EQ(transport.pendingCount(), 0);
    EXPECT_EQ(alerts.openCount(), 0);

    rig.update.start(*UpdateManifest::decode(kManifest));
    EXPECT_TRUE(window->isVisible());
    window->showMinimized();
    rig.update.start(*UpdateManifest::decode(kManifest));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(transport.pendingCount(), 1);
}

// ---- Review window

TEST(ReviewView, HintAndCounterFollowTheTrimmedTextsScalarCount)
{
    struct Case
    {
        const char* name;
        QString text;
        bool hint;
        QString counter;
        bool over;
    };
    const Case cases[] = {
        {"five letters", QStringLiteral("Great"), true, QStringLiteral("5 / 800"), false},
        {"only spaces", QStringLiteral("     "), true, QStringLiteral("0 / 800"), false},
        {"nineteen", QString(19, u'a'), true, QStringLiteral("19 / 800"), false},
        {"twenty after trimming", QStringLiteral("  \n") + QString(20, u'a') + QStringLiteral(" \n"), false,
         QStringLiteral("20 / 800"), false},
        {"exactly 800", QString(800, u'a'), false, QStringLiteral("800 / 800"), false},
        {"801", QString(801, u'a'), false, QStringLiteral("801 / 800"), true},
        {"flags count two each", QString(10, u'a') + QStringLiteral("🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪"), false, QStringLiteral("20 / 800"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReviewView::hintText(c.text).has_value(), c.hint);
        EXPECT_EQ(ReviewView::counterText(c.text), c.counter);
        EXPECT_EQ(ReviewView::counterIsOver(c.text), c.over);
    }
    EXPECT_EQ(ReviewView::hintText(QString()), QStringLiteral("At least 20 characters"));
}

TEST_F(ServiceViewsTest, SendReviewIsEnabledOnlyForAValidUnsentFormThatIsNotSending)
{
    ReviewView view(review, environment(), [] {});
    const QString goodText = QStringLiteral("It saves me an hour every week.");
    struct Step
    {
        const char* name;
        std::function<void()> act;
        bool enabled;
    };
    const Step steps[] = {
        {"fresh form", [] {}, false},
        {"name and text without stars",
         [&] {
             review.setName(QStringLiteral("Alex M."));
             review.setText(goodText);
         },
         false},
        {"one star", [&] { child<StarRating>(view, "starRating")->star(1)->click(); }, true},
        {"name of one letter", [&] { review.setName(QStringLiteral("  A ")); }, false},
        {"name typed again", [&] { QTest::keyClicks(child(view, "reviewName"), QStringLiteral("lex")); }, true},
        {"text past 800", [&] { review.setText(QString(801, u'x')); }, false},
        {"text typed again", [&] { child<ReviewTextEditor>(view, "reviewText")->setPlainText(goodText); }, true},
        {"sending",
         [&] {
             review.send(QStringLiteral("1.3"), OsVersion {12, 4, 0}, std::nullopt);
         },
         false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(child(view, "reviewSend")->isEnabled(), s.enabled);
    }
    EXPECT_EQ(review.rating(), 1);
    EXPECT_EQ(review.name(), QStringLiteral("  A lex"));
    EXPECT_EQ(review.text(), goodText);
    EXPECT_TRUE(child(view, "reviewMessage")->isHidden());
}

TEST_F(ServiceViewsTest, ReplyDecidesBetweenTheMessageTheThankYouAndTheAlreadyReviewedState)
{
    struct Case
    {
        const char* name;
        int status;
        bool sentState;
        QString shown; // the sent state's title, or the message
    };
    const Case cases[] = {
        {"200", 200, true, QStringLiteral("Thank you for your review")},
        {"201", 201, true, QStringLiteral("Thank you for your review")},
        {"409", 409, true, QStringLiteral("Review Sent")},
        {"429", 429, false,
         QStringLiteral("Too many reviews were sent from this network. Please try again later; what you wrote stays "
                        "here.")},
        {"500", 500, false,
         QStringLiteral("zivadari.example could not be reached. Please try again later; what you wrote stays here.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Defaults fresh;
        InstallCount::Deps ports {transport, clock, clock, fresh, nullptr};
        Review model(ports, environment());
        ReviewView view(model, environment(), [] {});
        model.setRating(5);
        model.setName(QStringLiteral("Alex M."));
        model.setText(QStringLiteral("It saves me an hour every week."));
        auto* send = child<UXButton>(view, "reviewSend");
        send->click();
        EXPECT_FALSE(send->isEnabled());
        transport.answer(c.status);
        EXPECT_EQ(view.showsSentState(), c.sentState);
        if (c.sentState) {
            EXPECT_EQ(child<UXLabel>(view, "reviewSentTitle")->text(), c.shown);
        } else {
            const QWidget* message = child(view, "reviewMessage");
            EXPECT_FALSE(message->isHidden());
            EXPECT_EQ(message->findChild<UXLabel*>()->text(), c.shown);
            EXPECT_EQ(child<StarRating>(view, "starRating")->rating(), 5);
            EXPECT_EQ(child<QLineEdit>(view, "reviewName")->text(), QStringLiteral("Alex M."));
            EXPECT_TRUE(send->isEnabled());
        }
    }
}

TEST_F(ServiceViewsTest, ReturnSendsFromTheFormAndClosesFromTheSentState)
{
    int closed = 0;
    ReviewView view(review, environment(), [&] { ++closed; });
    view.show();
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(transport.pendingCount(), 0); // nothing to send yet
    review.setRating(3);
    review.setName(QStringLiteral("Alex M."));
    review.setText(QStringLiteral("It saves me an hour every week."));
    QTest::keyClick(child(view, "reviewName"), Qt::Key_Return);
    ASSERT_EQ(transport.pendingCount(), 1);
    transport.answer(200);
    ASSERT_TRUE(view.showsSentState());
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(closed, 1);
}

TEST(StarRating, ClicksAndAccessibilityActionsStayWithinOneToFive)
{
    StarRating stars;
    std::vector<int> chosen;
    QObject::connect(&stars, &StarRating::ratingChosen, [&](int r) { chosen.push_back(r); });
    stars.increment();
    EXPECT_EQ(stars.rating(), 1);
    for (int i = 0; i < 5; ++i)
        stars.increment();
    EXPECT_EQ(stars.rating(), 5);
    stars.star(2)->click();
    EXPECT_EQ(stars.rating(), 2);
    stars.star(2)->click(); // a click never clears
    EXPECT_EQ(stars.rating(), 2);
    StarRating fresh;
    fresh.decrement();
    EXPECT_EQ(fresh.rating(), 1);
    EXPECT_EQ(chosen, (std::vector<int> {1, 2, 3, 4, 5, 5, 2, 2}));
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(stars.star(n)->property("filled").toBool(), n <= 2) << n;
    EXPECT_EQ(stars.star(4)->toolTip(), QStringLiteral("4 of 5 stars"));
}

// ---- Settings sections

TEST(UpdateSettingsSection, StatusTextBeforeAndAfterTheFirstSuccessfulCheck)
{
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    EXPECT_EQ(UpdateSettingsSection::statusText(QStringLiteral("1.3"), std::nullopt, english),
              QStringLiteral("Zivadari 1.3"));
    const QDateTime at(QDate(2026, 3, 7), QTime(14, 5, 31), Qt::LocalTime);
    const Date checked = Date::fromSeconds(double(at.toSecsSinceEpoch()));
    EXPECT_EQ(UpdateSettingsSection::statusText(QStringLiteral("1.3"), checked, english),
              QStringLiteral("Lumeno Zivadari 1.3 is up to date. Checked 14:05."));
    // A value with "%@" in it is not filled again.
    EXPECT_EQ(UpdateSettingsSection::statusText(QStringLiteral("%@"), checked, english),
              QStringLiteral("Lumeno Zivadari %@ is up to date. Checked 14:05."));
}

TEST_F(ServiceViewsTest, UpdateSectionOffersUpdateNowOrCheckNowAndFollowsTheCheck)
{
    UpdateSettingsSection section(updates, environment(), [this](const UpdateManifest& m) { installed.push_back(m); });
    section.show();
    const auto* status = child<UXLabel>(section, "updateStatus");
    auto* checkNow = child<UXButton>(section, "checkNow");
    auto* updateNow = child<UXButton>(section, "updateNow");
    const QWidget* indicator = child(section, "busyIndicator");
    EXPECT_EQ(status->text(), QStringLiteral("Zivadari 1.3"));
    EXPECT_TRUE(checkNow->isVisible());
    EXPECT_FALSE(updateNow->isVisible());
    EXPECT_FALSE(indicator->isVisible());

    checkNow->click();
    EXPECT_TRUE(updates.isChecking());
    EXPECT_FALSE(checkNow->isEnabled());
    EXPECT_TRUE(indicator->isVisible());
    transport.failTransfer();
    ASSERT_EQ(alerts.openCount(), 1); // the check-failed alert keeps the check running
    EXPECT_FALSE(checkNow->isEnabled());
    alerts.answer(Button::Ok);
    EXPECT_TRUE(checkNow->isEnabled());
    EXPECT_EQ(status->text(), QStringLiteral("Zivadari 1.3"));

    findUpdate();
    EXPECT_EQ(status->text(), QStringLiteral("Zivadari 2.0 is available"));
    EXPECT_TRUE(updateNow->isVisible());
    EXPECT_FALSE(checkNow->isVisible());
    EXPECT_EQ(updateNow->text(), QStringLiteral("Update Now"));
    updateNow->click();
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed.front().build, 200);

    // The switch and the stored setting follow each other.
    auto* automatic = child<UXToggleRow>(section, "checkAutomatically");
    automatic->toggle()->click();
    EXPECT_EQ(defaults.boolValue(QStringLiteral("checkForUpdates")), false);
    updates.setCheckAutomatically(true);
    EXPECT_TRUE(automatic->isOn());
}

TEST_F(ServiceViewsTest, UpdateSectionOffersTheDownloadPageOrNothingWhereItCannotInstall)
{
    UpdateSettingsSection section(updates, environment(), [this](const UpdateManifest& m) { installed.push_back(m); });
    section.show();
    auto* updateNow = child<UXButton>(section, "updateNow");
    const struct
    {
        UpdateRoute route;
        bool offered;
        const char* title;
    } cases[] = {
        {UpdateRoute::ManualDownload, true, "Download…"},
        {UpdateRoute::SystemPackages, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.route));
        route = c.route;
        opened.clear();
        findUpdate();
        EXPECT_EQ(updateNow->isVisible(), c.offered);
        if (!c.offered)
            continue;
        EXPECT_EQ(updateNow->text(), QString::fromUtf8(c.title));
        updateNow->click();
        EXPECT_TRUE(installed.empty());
        EXPECT_EQ(opened, std::vector<QUrl> {QUrl(QStringLiteral("https://zivadari.example/download"))});
    }
}

TEST_F(ServiceViewsTest, InstallCountSectionShowsTheThirdFooterOnlyWhileCountingIsOff)
{
    InstallCountSettingsSection section({count, clock}, {}, environment());
    section.show();
    const QWidget* offFooter = child(section, "countOffFooter");
    EXPECT_FALSE(offFooter->isVisible());
    child<UXToggleRow>(section, "countInstallation")->toggle()->click();
    EXPECT_EQ(defaults.boolValue(QStringLiteral("countInstallation")), false);
    EXPECT_TRUE(offFooter->isVisible());
    count.setEnabled(true);
    EXPECT_FALSE(offFooter->isVisible());
    EXPECT_EQ(child<UXLinkButton>(section, "reviewPage")->text(), QStringLiteral("Write a Review on zivadari.example"));
}

TEST_F(ServiceViewsTest, CopyShowsCopiedUntilOneAndAHalfSecondsAfterTheLastCopy)
{
    std::vector<QString> copied;
    InstallCountSettingsSection section({count, clock}, {[&](const QString& t) { copied.push_back(t); }},
                                        environment());
    auto* copy = child<UXButton>(section, "copyInstallationNumber");
    EXPECT_EQ(copy->text(), QStringLiteral("Copy"));
    copy->click();
    EXPECT_EQ(copy->text(), QStringLiteral("Copied"));
    clock.advance(1.0);
    copy->click();
    clock.advance(1.4);
    EXPECT_EQ(copy->text(), QStringLiteral("Copied"));
    clock.advance(0.2);
    EXPECT_EQ(copy->text(), QStringLiteral("Copy"));

    // One number everywhere: shown, copied and in the review page's address.
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied.front(), child<QLabel>(section, "installationNumber")->text());
    EXPECT_TRUE(InstallCount::isValidStoredID(copied.front()));
    child<UXLinkButton>(section, "reviewPage")->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().fragment(), QStringLiteral("install=") + copied.front());
}

TEST_F(ServiceViewsTest, ReviewSectionOffersTheWindowUntilTheInstallationHasReviewed)
{
    int opens = 0;
    ReviewSettingsSection section(review, environment(), [&] { ++opens; });
    section.show();
    auto* write = child<UXButton>(section, "writeReview");
    const QWidget* sent = child(section, "reviewSentLabel");
    EXPECT_TRUE(write->isVisible());
    EXPECT_FALSE(sent->isVisible());
    write->click();
    EXPECT_EQ(opens, 1);
    review.setReviewSent(true);
    EXPECT_FALSE(write->isVisible());
    EXPECT_TRUE(sent->isVisible());
}

} // namespace
} // namespace zv
