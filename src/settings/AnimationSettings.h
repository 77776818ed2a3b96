#pragma once

#include "uikit/UXPage.h"

class QComboBox;

namespace zv {

class AnimationPreviewView;
class Compositor;
class DesktopSettings;
class Preferences;
class Scheduler;
class UXButton;
class UXLabel;
class UXRow;
enum class ExpansionEffect;

// The Animation section: which effect plays when an abbreviation is replaced, how the Typewriter types a line
// break, and a live preview of the effect that follows the desktop's Reduce Motion setting as an insertion does.
// The pickers read and write the preferences; nothing else is kept here but the replay count of "Play".
class AnimationSettings : public UXPage
{
    Q_OBJECT
public:
    // `desktop`: where Reduce Motion is read; without one it counts as off. `compositor`: whether the effects can be
    // see-through; without one they count as see-through.
    AnimationSettings(Preferences& preferences, Scheduler& scheduler, const DesktopSettings* desktop,
                      const Compositor* compositor = nullptr, QWidget* parent = nullptr);

    // What the preview plays: the chosen effect, or under Reduce Motion only the Typewriter.
    static ExpansionEffect previewEffect(ExpansionEffect chosen, bool reduceMotion);

    // Reads Reduce Motion again: each showing, and each change the desktop reports while the page is shown.
    void refreshReduceMotion();
    bool reduceMotion() const { return m_reduceMotion; }
    int replay() const { return m_replay; }

    QComboBox* effectPicker() const { return m_effectPicker; }
    UXRow* lineBreakRow() const { return m_lineBreakRow; }
    QComboBox* lineBreakPicker() const { return m_lineBreakPicker; }
    UXLabel* typewriterFootnote() const { return m_typewriterFootnote; }
    AnimationPreviewView* preview() const { return m_preview; }
    UXButton* playButton() const { return m_play; }
    UXLabel* reduceMotionNote() const { return m_reduceMotionNote; }
    UXLabel* compositorNote() const { return m_compositorNote; }
    // Says that no effect is drawn because the desktop places every window itself (a Wayland compositor).
    void setEffectsUnplaceable(bool unplaceable);
    UXLabel* placementNote() const { return m_placementNote; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void addEffectGroup();
    void addPreviewGroup();
    void showEffect();
    void showLineBreak();
    void updatePreview();
    void showCompositorNote();

    Preferences& m_preferences;
    Scheduler& m_scheduler;
    const DesktopSettings* m_desktop;
    const Compositor* m_compositor;
    bool m_reduceMotion = false;
    QMetaObject::Connection m_desktopWatch;
    int m_replay = 0;
    QComboBox* m_effectPicker = nullptr;
    UXRow* m_lineBreakRow = nullptr;
    QComboBox* m_lineBreakPicker = nullptr;
    UXLabel* m_typewriterFootnote = nullptr;
    AnimationPreviewView* m_preview = nullptr;
    UXButton* m_play = nullptr;
    UXLabel* m_reduceMotionNote = nullptr;
    UXLabel* m_compositorNote = nullptr;
    UXLabel* m_placementNote = nullptr;
    bool m_unplaceable = false;
};

} // namespace zv
