#include "SettingsRig.h"

#include "clipboard/ClipboardHistorySettings.h"
#include "editor/LibraryToolbar.h"
#include "editor/LibraryView.h"
#include "settings/GeneralPage.h"
#include "settings/SettingsNavigation.h"
#include "settings/SettingsRoot.h"
#include "uikit/UXHeader.h"
#include "uikit/UXShell.h"

#include <QAbstractButton>
#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;

namespace {

class SettingsRootTest : public ::testing::Test
{
protected:
    std::unique_ptr<SettingsRoot> makeRoot()
    {
        return std::make_unique<SettingsRoot>(navigation, rig.pages(), SettingsRoot::footer(rig.app),
                                              [this] { ++closes; });
    }
    QStringList aboutTitles() const
    {
        QStringList titles;
        for (const UXAboutLink& link : SettingsAboutPage::content(rig.app, rig.about).links)
            titles << link.title;
        return titles;
    }

    SettingsRig rig;
    SettingsNavigation navigation;
    int closes = 0;
};

} // namespace

TEST_F(SettingsRootTest, SidebarListsTheSectionsAndFollowsTheNavigationBothWays)
{
    auto root = makeRoot();
    QStringList ids;
    for (const UXSection& section : root->shell()->sections())
        ids << section.id;
    EXPECT_EQ(ids, (QStringList {"zivadari", "general", "expansion", "animation", "clipboard", "about"}));
    EXPECT_EQ(root->shell()->selection().id, QStringLiteral("general"));

    navigation.setSection(SettingsSection::Clipboard);
    EXPECT_EQ(root->shell()->selection().id, QStringLiteral("clipboard"));
    Q_EMIT root->shell()->selectionChanged(settingsSections::uxSection(SettingsSection::About));
    EXPECT_EQ(navigation.section(), SettingsSection::About);

    Q_EMIT root->shell()->closeRequested();
    EXPECT_EQ(closes, 1);
}

TEST_F(SettingsRootTest, EachSectionShowsItsPageAndOnlySnippetsHasAToolbar)
{
    auto root = makeRoot();
    struct Case
    {
        SettingsSection section;
        const char* pageClass;
        bool toolbar;
    };
    const Case cases[] = {
        {SettingsSection::Snippets, "zv::LibraryView", true},
        {SettingsSection::General, "zv::GeneralPage", false},
        {SettingsSection::Expansion, "zv::ExpansionSettings", false},
        {SettingsSection::Animation, "zv::AnimationSettings", false},
        {SettingsSection::Clipboard, "zv::ClipboardHistorySettings", false},
        {SettingsSection::About, "QWidget", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(settingsSections::id(c.section).toStdString());
        std::unique_ptr<QWidget> page(root->content(c.section));
        ASSERT_TRUE(page);
        EXPECT_STREQ(page->metaObject()->className(), c.pageClass);
        std::unique_ptr<QWidget> toolbar(root->toolbar(c.section));
        EXPECT_EQ(toolbar != nullptr, c.toolbar);
        if (toolbar) {
            EXPECT_TRUE(qobject_cast<LibraryToolbar*>(toolbar.get()));
        }
    }
}

TEST_F(SettingsRootTest, AboutLinksDropTheReviewOnceItWasSent)
{
    const QStringList before {"lumeno.example", "Welcome Guide",   "What's New",
                              "Support",        "Write a Review…", "Buy Me a Coffee…"};
    EXPECT_EQ(aboutTitles(), before);
    rig.reviewSent = true;
    QStringList after = before;
    after.removeAll(QStringLiteral("Write a Review…"));
    EXPECT_EQ(aboutTitles(), after);
}

TEST_F(SettingsRootTest, AboutLinksOpenTheirPages)
{
    const UXAboutContent content = SettingsAboutPage::content(rig.app, rig.about);
    for (const UXAboutLink& link : content.links)
        link.action();
    content.privacyLink->action();
    EXPECT_EQ(rig.openedPages, (QStringList {"zivadari/", "whats-new", "support", "privacy"}));
    EXPECT_EQ(rig.welcomes, 1);
    EXPECT_EQ(rig.reviews, 1);
    EXPECT_EQ(rig.openedUrls, QList<QUrl> {rig.app.coffeePage});
    EXPECT_EQ(content.versionLine, QStringLiteral("Version 1.4 (27)"));
    EXPECT_EQ(content.legal, QStringList {QStringLiteral("© 2026 Vexo")});
}

TEST_F(SettingsRootTest, NoCopyrightNoLegalLine)
{
    rig.app.copyright.clear();
    EXPECT_TRUE(SettingsAboutPage::content(rig.app, rig.about).legal.isEmpty());
}

TEST_F(SettingsRootTest, AboutPageRedrawsWithoutTheReviewLinkWhenOneIsSent)
{
    std::function<void()> reviewChanged;
    rig.about.watchReviewSent = [&](QObject*, std::function<void()> changed) { reviewChanged = std::move(changed); };
    auto root = makeRoot();
    navigation.setSection(SettingsSection::About);
    const auto linkTitles = [&] {
        QStringList titles;
        for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
            if (!button->text().isEmpty())
                titles << button->text();
        return titles;
    };
    EXPECT_TRUE(linkTitles().contains(QStringLiteral("Write a Review…")));
    ASSERT_TRUE(reviewChanged);
    rig.reviewSent = true;
    reviewChanged();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(linkTitles().contains(QStringLiteral("Write a Review…")));
}

TEST_F(SettingsRootTest, SidebarWidthFollowsTheKitRule)
{
    const int width = SettingsRoot::sidebarWidth(rig.app);
    EXPECT_GE(width, 200);
    auto root = makeRoot();
    EXPECT_NEAR(root->shell()->sidebarWidth(), width, 1); // the sidebar as drawn, with its divider
    EXPECT_EQ(SettingsRoot::footer(rig.app).appName, QStringLiteral("Zivadari"));
    EXPECT_EQ(SettingsRoot::footer(rig.app).linkTitle, QStringLiteral("Buy Me a Coffee…"));
}
