#include "Gallery.h"

#include "core/Defaults.h"
#include "core/QtScheduler.h"
#include "library/SnippetStore.h"
#include "preferences/Preferences.h"
#include "settings/AnimationSettings.h"
#include "settings/AppPicker.h"
#include "settings/ExpansionSettings.h"
#include "support/FakeAccessibility.h"
#include "support/FakeApplicationCatalog.h"
#include "support/FakeCompositor.h"
#include "support/FakeDesktopSettings.h"
#include "support/FakeDialogs.h"
#include "support/ManualScheduler.h"
#include "uikit/Dialogs.h"

#include <QDateTime>
#include <QDir>
#include <QListWidget>
#include <QVBoxLayout>

namespace zv::gallery {

namespace {

// Moves virtual time on once the page is shown (after its own views, which start their loops then), so that the
// picture catches the preview at a chosen moment of its loop.
class ShownAt final : public QWidget
{
public:
    ShownAt(QWidget* page, test::ManualScheduler& scheduler, double seconds)
        : m_scheduler(scheduler)
        , m_seconds(seconds)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(page);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        m_scheduler.advance(m_seconds);
    }

private:
    test::ManualScheduler& m_scheduler;
    double m_seconds;
};

// The models behind the pages, kept for the gallery's run.
struct SettingsDemo
{
    test::ManualScheduler scheduler;
    Defaults defaults;
    Preferences preferences {defaults};
    test::FakeDesktopSettings desktop;
    test::FakeCompositor compositor;
    test::FakeAccessibility accessibility;
    test::FakeApplicationCatalog catalog;
    test::FakeDialogs dialogs;
    SnippetStore store {defaults, scheduler, scheduler,
                        QDir::temp().filePath(QStringLiteral("lumeno-gallery-settings/Snippets")),
                        QDir::temp().filePath(QStringLiteral("lumeno-gallery-settings/Picture Cleanup.json"))};
};

SettingsDemo& demo()
{
    static auto* d = new SettingsDemo;
    return *d;
}

QWidget* animationPage(ExpansionEffect effect, bool reduceMotion, double at, bool compositing = true,
                       bool placeable = true)
{
    SettingsDemo& d = demo();
    d.preferences.setExpansionAnimation(effect);
    d.desktop.reducedMotion = reduceMotion;
    d.compositor.active = compositing;
    auto* page = new AnimationSettings(d.preferences, d.scheduler, &d.desktop, &d.compositor);
    page->setEffectsUnplaceable(!placeable);
    return new ShownAt(page, d.scheduler, at);
}

QWidget* expansionPage(bool trusted, const QStringList& excluded, ExpansionFacts facts,
                       const QList<ExpansionDecision>& decisions = {})
{
    SettingsDemo& d = demo();
    d.accessibility.trusted = trusted;
    d.preferences.setExcludedApps(excluded);
    ExpansionSettings::Ports ports;
    ports.status = [facts] { return expansionStatus(facts); };
    ports.decisions = [decisions] { return decisions; };
    // A Wayland session types through the input method and has no permission to grant.
    const bool x11 = facts.route.route == TypingRoute::KeyTap || facts.route.reason == NoRouteReason::KeyTapUnavailable;
    return new ExpansionSettings(
        {d.preferences, d.store, d.dialogs, d.accessibility, d.catalog, std::move(ports), x11});
}

// A few minutes of typing in four apps, at 12:03 local time at the latest.
QList<ExpansionDecision> recentDecisions()
{
    const Date last = Date::fromSeconds(double(QDateTime(QDate(2026, 3, 2), QTime(12, 3)).toSecsSinceEpoch()));
    return {{QStringLiteral("Mousepad"), QStringLiteral(";thx"), std::nullopt, last},
            {QStringLiteral("XTerm"), {}, ExpansionReason::Excluded, last.plus(-50)},
            {QStringLiteral("firefox-esr"), {}, ExpansionReason::PasswordField, last.plus(-110)},
            {QStringLiteral("Mousepad"), QStringLiteral(";sig"), ExpansionReason::Interrupted, last.plus(-170)},
            {QStringLiteral("Mousepad"), QStringLiteral(";date"), std::nullopt, last.plus(-230)}};
}

} // namespace

// The finished signature resting after the Glide effect.
QWidget* makeAnimationSettings()
{
    return animationPage(ExpansionEffect::Glide, false, 2.6);
}

// Halfway through the Typewriter effect, with its line-break row and footnote.
QWidget* makeAnimationSettingsTypewriter()
{
    return animationPage(ExpansionEffect::Typewriter, false, 1.32 + 0.45);
}

// Reduce Motion on: the note under the preview, which types the abbreviation.
QWidget* makeAnimationSettingsReduceMotion()
{
    return animationPage(ExpansionEffect::Pill, true, 0.8);
}

// No compositing manager runs: the note under the preview.
QWidget* makeAnimationSettingsNoCompositor()
{
    return animationPage(ExpansionEffect::Pill, false, 2.6, false);
}

// A Wayland client cannot put a window over the text: the note under the preview.
QWidget* makeAnimationSettingsUnplaceable()
{
    return animationPage(ExpansionEffect::Glide, false, 2.6, true, false);
}

QWidget* makeExpansionSettings()
{
    ExpansionFacts x11;
    x11.route = {TypingRoute::KeyTap, NoRouteReason::None};
    x11.keyTapRunning = true;
    return expansionPage(true, {QStringLiteral("XTerm"), QStringLiteral("Gone.App")}, x11, recentDecisions());
}

QWidget* makeExpansionSettingsUntrusted()
{
    ExpansionFacts untrusted;
    untrusted.route = {TypingRoute::None, NoRouteReason::KeyTapUnavailable};
    return expansionPage(false, {}, untrusted);
}

// A Wayland session of a desktop that names the window in front for X11 windows only (GNOME, KDE).
QWidget* makeExpansionSettingsWayland()
{
    ExpansionFacts wayland;
    wayland.route = {TypingRoute::IBusEngine, NoRouteReason::None};
    auto* page = static_cast<ExpansionSettings*>(expansionPage(false, {QStringLiteral("Mousepad")}, wayland));
    page->showExclusionLimit();
    return page;
}

// The list of installed applications behind "Add App…", two of them chosen.
QWidget* makeAppPicker()
{
    auto* picker = new AppPicker(demo().catalog.applications());
    auto* list = picker->findChild<QListWidget*>(QStringLiteral("appList"));
    list->item(0)->setSelected(true);
    list->item(2)->setSelected(true);
    return picker;
}

} // namespace zv::gallery
