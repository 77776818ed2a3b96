#include "AnimationSettings.h"

#include "AnimationPreviewView.h"
#include "platform/Compositor.h"
#include "platform/DesktopSettings.h"
#include "preferences/Preferences.h"
#include "uikit/UXButton.h"
#include "uikit/UXFreeRow.h"
#include "uikit/UXGroup.h"
#include "uikit/UXLabel.h"
#include "uikit/UXPicker.h"
#include "uikit/UXRow.h"
#include "uikit/UXTrailingRow.h"

#include <QComboBox>
#include <QShowEvent>

#include <algorithm>
#include <array>
#include <utility>

namespace zv {

namespace {

constexpr std::array lineBreaks {Preferences::TypedLineBreak::ShiftReturn, Preferences::TypedLineBreak::Return};

QComboBox* picker(const QString& name, const QString& label)
{
    auto* combo = new UXPicker;
    combo->setObjectName(name);
    // The row shows the label; assistive technologies read it from the picker itself.
    combo->setAccessibleName(label);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

} // namespace

AnimationSettings::AnimationSettings(Preferences& preferences, Scheduler& scheduler, const DesktopSettings* desktop,
                                     const Compositor* compositor, QWidget* parent)
    : UXPage(parent)
    , m_preferences(preferences)
    , m_scheduler(scheduler)
    , m_desktop(desktop)
    , m_compositor(compositor)
    , m_reduceMotion(desktop && desktop->reduceMotion())
{
    setObjectName(QStringLiteral("animationSettings"));
    addEffectGroup();
    addPreviewGroup();
    connect(&m_preferences, &Preferences::expansionAnimationChanged, this, &AnimationSettings::showEffect);
    connect(&m_preferences, &Preferences::typedLineBreakChanged, this, &AnimationSettings::showLineBreak);
    connect(&m_preferences, &Preferences::prefixChanged, this, &AnimationSettings::updatePreview);
    showEffect();
    showLineBreak();
    refreshReduceMotion();
}

ExpansionEffect AnimationSettings::previewEffect(ExpansionEffect chosen, bool reduceMotion)
{
    if (reduceMotion && chosen != ExpansionEffect::Typewriter)
        return ExpansionEffect::Off;
    return chosen;
}

void AnimationSettings::addEffectGroup()
{
    UXGroup* group = addGroup();
    const QString effectLabel =
        tr("When an abbreviation is replaced", "Settings › Animation: label of the effect menu");
    m_effectPicker = picker(QStringLiteral("effectPicker"), effectLabel);
    for (ExpansionEffect effect : allExpansionEffects()) {
        m_effectPicker->addItem(displayName(effect), rawValue(effect));
        // "Off" stands apart from the ten effects.
        if (effect == ExpansionEffect::Off)
            m_effectPicker->insertSeparator(1);
    }
    connect(m_effectPicker, &QComboBox::activated, this, [this](int index) {
        if (const auto effect = expansionEffectFromRawValue(m_effectPicker->itemData(index).toString()))
            m_preferences.setExpansionAnimation(*effect);
    });
    group->add(new UXRow(effectLabel, std::nullopt, m_effectPicker));

    const QString lineBreakLabel =
        tr("Line breaks when typing", "Settings › Animation: how Typewriter types a line break");
    m_lineBreakPicker = picker(QStringLiteral("lineBreakPicker"), lineBreakLabel);
    for (Preferences::TypedLineBreak lineBreak : lineBreaks)
        m_lineBreakPicker->addItem(Preferences::title(lineBreak));
    connect(m_lineBreakPicker, &QComboBox::activated, this,
            [this](int index) { m_preferences.setTypedLineBreak(lineBreaks.at(size_t(index))); });
    m_lineBreakRow = group->add(new UXRow(lineBreakLabel, std::nullopt, m_lineBreakPicker));
    m_lineBreakRow->setObjectName(QStringLiteral("lineBreakRow"));

    m_typewriterFootnote = group->addFooterText(tr("With Shift+Return, chat apps start a new line instead of sending.",
                                                   "Settings › Animation: under the line break choice"));
    m_typewriterFootnote->setObjectName(QStringLiteral("typewriterFootnote"));
}

void AnimationSettings::addPreviewGroup()
{
    UXGroup* group = addGroup(tr("Preview", "Settings › Animation: heading of the preview"));
    m_preview = new AnimationPreviewView(m_scheduler);
    group->add(new UXFreeRow(m_preview));

    auto* playContent = new UXTrailingRow;
    playContent->setSpanning();
    m_play = new UXButton(tr("Play", "Settings › Animation: plays the preview again"));
    m_play->setObjectName(QStringLiteral("playButton"));
    playContent->addControl(m_play);
    group->add(new UXFreeRow(playContent));
    connect(m_play, &UXButton::clicked, this, [this] {
        ++m_replay;
        updatePreview();
    });

    group
        ->addFooterText(tr("Shown in the app you are typing in, for a moment, after the text is inserted.",
                           "Settings › Animation: under the preview"))
        ->setObjectName(QStringLiteral("previewCaption"));
    m_reduceMotionNote = group->addFooterText(
        tr("Reduce Motion is on, so the text is inserted without an effect.",
           "Settings › Animation: under the preview while Reduce Motion is on in System Settings"));
    m_reduceMotionNote->setObjectName(QStringLiteral("reduceMotionNote"));
    m_compositorNote = group->addFooterText(
        tr("No compositing manager runs on this desktop, so %1 and %2 are not shown and the other effects appear "
           "without soft edges or fading out. Turn on the desktop's compositor (or start one, such as picom) to see "
           "them as previewed.",
           "Settings › Animation: under the preview when no compositing manager runs; %1, %2 = effect names")
            .arg(displayName(ExpansionEffect::Pop), displayName(ExpansionEffect::Focus)));
    m_compositorNote->setObjectName(QStringLiteral("compositorNote"));
    m_placementNote = group->addFooterText(
        tr("This Wayland desktop decides itself where every window goes, so no program can draw over the text you "
           "type: snippets are inserted without the effect. Typewriter still types them out.",
           "Settings › Animation: under the preview in a Wayland session where the effect cannot be drawn"));
    m_placementNote->setObjectName(QStringLiteral("placementNote"));
}

void AnimationSettings::setEffectsUnplaceable(bool unplaceable)
{
    m_unplaceable = unplaceable;
    showCompositorNote();
}

// Without a compositing manager the chosen effect shows differently from its preview, or not at all: said while it
// is an effect drawn over the other application.
void AnimationSettings::showCompositorNote()
{
    const bool none = m_compositor && !m_compositor->isActive();
    const bool overlay = isOverlayEffect(m_preferences.expansionAnimation());
    // Where nothing is drawn at all, whether it would be translucent does not matter.
    m_compositorNote->setVisible(none && overlay && !m_unplaceable);
    m_placementNote->setVisible(overlay && m_unplaceable);
}

void AnimationSettings::showEffect()
{
    const ExpansionEffect effect = m_preferences.expansionAnimation();
    m_effectPicker->setCurrentIndex(m_effectPicker->findData(rawValue(effect)));
    const bool typewriter = effect == ExpansionEffect::Typewriter;
    m_lineBreakRow->setVisible(typewriter);
    m_typewriterFootnote->setVisible(typewriter);
    // The footer holds only the footnote: without it the group ends with its box.
    m_typewriterFootnote->parentWidget()->setVisible(typewriter);
    showCompositorNote();
    updatePreview();
}

void AnimationSettings::showLineBreak()
{
    const auto it = std::find(lineBreaks.cbegin(), lineBreaks.cend(), m_preferences.typedLineBreak());
    m_lineBreakPicker->setCurrentIndex(int(it - lineBreaks.cbegin()));
}

void AnimationSettings::refreshReduceMotion()
{
    m_reduceMotion = m_desktop && m_desktop->reduceMotion();
    m_reduceMotionNote->setVisible(m_reduceMotion);
    updatePreview();
}

void AnimationSettings::updatePreview()
{
    m_preview->update(previewEffect(m_preferences.expansionAnimation(), m_reduceMotion),
                      m_preferences.prefix() + QStringLiteral("sig"), m_replay);
}

// Reduce Motion is read again each time the section is shown, as the desktop may have changed it meanwhile, and
// followed while it is shown.
void AnimationSettings::showEvent(QShowEvent* event)
{
    UXPage::showEvent(event);
    if (event->spontaneous())
        return;
    // A compositor may have been started or stopped since the page was last shown.
    showCompositorNote();
    refreshReduceMotion();
    if (m_desktop && !m_desktopWatch)
        m_desktopWatch = connect(m_desktop, &DesktopSettings::changed, this, &AnimationSettings::refreshReduceMotion);
}

void AnimationSettings::hideEvent(QHideEvent* event)
{
    UXPage::hideEvent(event);
    if (!event->spontaneous())
        disconnect(std::exchange(m_desktopWatch, {}));
}

} // namespace zv
