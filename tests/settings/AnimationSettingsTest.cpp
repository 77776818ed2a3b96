#include "settings/AnimationSettings.h"
#include "PageFixture.h"
#include "settings/AnimationPreviewView.h"
#include "support/FakeCompositor.h"
#include "support/FakeDesktopSettings.h"
#include "uikit/UXButton.h"
#include "uikit/UXLabel.h"
#include "uikit/UXRow.h"

#include <QComboBox>
#include <QStandardItemModel>
#include <QTest>

#include <memory>

using namespace zv;

namespace {

class AnimationSettingsTest : public test::PageFixture
{
protected:
    AnimationSettings& page()
    {
        if (!m_page)
            m_page.reset(shown(new AnimationSettings(preferences, scheduler, &desktop, &compositor)));
        return *m_page;
    }
    bool seen(QWidget* widget) { return widget->isVisibleTo(&page()); }

    test::FakeDesktopSettings desktop;
    test::FakeCompositor compositor;

private:
    std::unique_ptr<AnimationSettings> m_page;
};

} // namespace

TEST_F(AnimationSettingsTest, EffectMenuListsOffApartFromTheTenEffects)
{
    QComboBox* picker = page().effectPicker();
    QStringList titles;
    for (int i = 0; i < picker->count(); ++i)
        titles.append(picker->itemText(i));
    EXPECT_EQ(titles,
              QStringList({"Off", "", "Glide", "Typewriter", "Pill", "Sweep", "Pop", "Unfold", "Decode", "Focus",
                           "Slide In", "Bubble"}));
    // The divider is no choice.
    const auto* model = qobject_cast<QStandardItemModel*>(picker->model());
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->item(1)->isEnabled());
    EXPECT_EQ(picker->accessibleName(), "When an abbreviation is replaced");
}

// The preview promises the effect in the app you type in: where no compositing manager runs, the page says which
// effects are not shown and that the others lose their soft edges, for as long as an overlay effect is chosen.
TEST_F(AnimationSettingsTest, WithoutACompositorThePageSaysWhatShowsDifferently)
{
    compositor.active = false;
    for (ExpansionEffect effect : allExpansionEffects()) {
        SCOPED_TRACE(rawValue(effect).toStdString());
        preferences.setExpansionAnimation(effect);
        EXPECT_EQ(seen(page().compositorNote()), isOverlayEffect(effect));
    }
    const QString note = page().compositorNote()->text();
    EXPECT_TRUE(note.contains(QStringLiteral("Pop")) && note.contains(QStringLiteral("Focus"))) << note.toStdString();

    // Started meanwhile: the next showing of the page says nothing more.
    compositor.active = true;
    page().hide();
    page().show();
    EXPECT_FALSE(seen(page().compositorNote()));
}

// Where the desktop places every window itself (a Wayland client), no effect is drawn: the page says so for as long
// as an effect drawn over the text is chosen, and the compositor's note, about how it would look, gives way.
TEST_F(AnimationSettingsTest, WhereNoWindowCanBePlacedThePageSaysNoEffectIsDrawn)
{
    compositor.active = false;
    page().setEffectsUnplaceable(true);
    for (ExpansionEffect effect : allExpansionEffects()) {
        SCOPED_TRACE(rawValue(effect).toStdString());
        preferences.setExpansionAnimation(effect);
        EXPECT_EQ(seen(page().placementNote()), isOverlayEffect(effect));
        EXPECT_FALSE(seen(page().compositorNote()));
    }
    preferences.setExpansionAnimation(ExpansionEffect::Glide);
    page().setEffectsUnplaceable(false);
    EXPECT_FALSE(seen(page().placementNote()));
    EXPECT_TRUE(seen(page().compositorNote()));
}

TEST_F(AnimationSettingsTest, TypewriterAloneShowsTheLineBreakRowAndItsFootnote)
{
    for (ExpansionEffect effect : allExpansionEffects()) {
        SCOPED_TRACE(rawValue(effect).toStdString());
        preferences.setExpansionAnimation(effect);
        const bool typewriter = effect == ExpansionEffect::Typewriter;
        EXPECT_EQ(seen(page().lineBreakRow()), typewriter);
        EXPECT_EQ(seen(page().typewriterFootnote()), typewriter);
        EXPECT_EQ(page().effectPicker()->currentText(), displayName(effect)); // a change made elsewhere shows
        EXPECT_EQ(page().preview()->effect(), effect);
    }
}

TEST_F(AnimationSettingsTest, PickersWriteThePreferences)
{
    struct Case
    {
        QString effectTitle;
        ExpansionEffect effect;
    } cases[] = {
        {QStringLiteral("Slide In"), ExpansionEffect::SlideIn},
        {QStringLiteral("Off"), ExpansionEffect::Off},
        {QStringLiteral("Typewriter"), ExpansionEffect::Typewriter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effectTitle.toStdString());
        QComboBox* picker = page().effectPicker();
        picker->activated(picker->findText(c.effectTitle));
        EXPECT_EQ(preferences.expansionAnimation(), c.effect);
    }
    QComboBox* lineBreak = page().lineBreakPicker();
    EXPECT_EQ(lineBreak->currentText(), "Shift+Return");
    lineBreak->activated(lineBreak->findText(QStringLiteral("Return")));
    EXPECT_EQ(preferences.typedLineBreak(), Preferences::TypedLineBreak::Return);
    EXPECT_EQ(defaults.textValue(QStringLiteral("typedLineBreak")), QStringLiteral("return"));
}

// Reduce Motion changes only what the preview plays, never the stored choice.
TEST_F(AnimationSettingsTest, ReduceMotionLeavesOnlyTheTypewriterInThePreview)
{
    struct Case
    {
        ExpansionEffect chosen;
        bool reduceMotion;
        ExpansionEffect previewed;
    } cases[] = {
        {ExpansionEffect::Glide, false, ExpansionEffect::Glide},
        {ExpansionEffect::Glide, true, ExpansionEffect::Off},
        {ExpansionEffect::Bubble, true, ExpansionEffect::Off},
        {ExpansionEffect::Typewriter, true, ExpansionEffect::Typewriter},
        {ExpansionEffect::Off, true, ExpansionEffect::Off},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << rawValue(c.chosen).toStdString() << " reduce " << c.reduceMotion);
        preferences.setExpansionAnimation(c.chosen);
        desktop.reducedMotion = c.reduceMotion;
        page().refreshReduceMotion();
        EXPECT_EQ(page().preview()->effect(), c.previewed);
        EXPECT_EQ(seen(page().reduceMotionNote()), c.reduceMotion);
        EXPECT_EQ(page().effectPicker()->currentText(), displayName(c.chosen));
        EXPECT_EQ(preferences.expansionAnimation(), c.chosen);
    }
}

TEST_F(AnimationSettingsTest, ReduceMotionIsReadAgainWhenThePageIsShown)
{
    page().hide();
    desktop.reducedMotion = true;
    page().show();
    EXPECT_TRUE(page().reduceMotion());
    EXPECT_TRUE(seen(page().reduceMotionNote()));
}

TEST_F(AnimationSettingsTest, ReduceMotionFollowsTheDesktopWhileThePageIsShown)
{
    preferences.setExpansionAnimation(ExpansionEffect::Glide);
    ASSERT_FALSE(page().reduceMotion());
    for (const bool reduce : {true, false}) {
        SCOPED_TRACE(reduce);
        desktop.reducedMotion = reduce;
        desktop.change();
        EXPECT_EQ(page().reduceMotion(), reduce);
        EXPECT_EQ(seen(page().reduceMotionNote()), reduce);
        EXPECT_EQ(page().preview()->effect(), reduce ? ExpansionEffect::Off : ExpansionEffect::Glide);
    }
}

TEST_F(AnimationSettingsTest, PreviewTypesThePrefixAndSig)
{
    for (const auto& [prefix, typed] : {std::pair {";", ";sig"}, {"", "sig"}, {"!", "!sig"}, {"\\", "\\sig"}}) {
        SCOPED_TRACE(prefix);
        scheduler.advance(0.4);
        preferences.setPrefix(QString::fromUtf8(prefix));
        EXPECT_EQ(page().preview()->abbreviation(), QString::fromUtf8(typed));
        EXPECT_EQ(page().preview()->loopTime(), 0);
    }
}

TEST_F(AnimationSettingsTest, EveryPlayRestartsThePreview)
{
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        scheduler.advance(0.05);
        QTest::mouseClick(page().playButton(), Qt::LeftButton);
        EXPECT_EQ(page().replay(), press);
        EXPECT_EQ(page().preview()->loopTime(), 0);
    }
}
