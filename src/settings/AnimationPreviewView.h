#pragma once

#include "core/Scheduler.h"
#include "preferences/ExpansionEffect.h"

#include <QImage>
#include <QWidget>

namespace zv {

struct UXColors;

// The live demonstration of an insertion effect on the Animation page: in a drawn miniature message window the
// abbreviation is typed behind a caret, the effect replaces it with an example signature, the result rests, and
// the loop begins again. The effect itself is drawn by the insertion overlay's renderer, so the preview shows the
// frames of a real insertion. Each frame derives its phase from the time since the loop started; a 60-per-second
// timer asks for the frames only while the view is visible, and showing it again starts the loop from the typing.
class AnimationPreviewView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double idle = 0.5; // before the first character
    static constexpr double perKey = 0.13;
    static constexpr double hold = 0.3; // after the last character, before the effect
    static constexpr double rest = 1.8; // the finished text stays
    static constexpr double frameInterval = 1.0 / 60;
    static constexpr double fontSize = 13;
    static constexpr double lineHeight = 18;
    static constexpr int preferredHeight = 228;

    // What one moment of the loop shows.
    struct Phase
    {
        enum class Stage { Typing, Effect, Rest };
        Stage stage = Stage::Typing;
        int typed = 0; // characters of the abbreviation drawn while typing
        double progress = 1; // of the effect; 1 at rest
        bool caret = true;
        bool operator==(const Phase&) const = default;
    };

    // Seconds of one run for an abbreviation of `characters` user-perceived characters.
    static double loopLength(int characters, ExpansionEffect effect);
    // When the typing, and the wait after it, ends.
    static double typingEnd(int characters);
    // The phase at `t` seconds into a run.
    static Phase phaseAt(double t, int characters, ExpansionEffect effect);

    explicit AnimationPreviewView(Scheduler& scheduler, QWidget* parent = nullptr);
    ~AnimationPreviewView() override;

    // Restarts the loop when any of the three differs from what the view shows now.
    void update(ExpansionEffect effect, const QString& abbreviation, int replay);
    using QWidget::update;

    ExpansionEffect effect() const { return m_effect; }
    QString abbreviation() const { return m_abbreviation; }
    // Seconds into the current run.
    double loopTime() const;
    Phase phase() const;
    bool isRunning() const { return m_timer != 0; }

    QSize sizeHint() const override { return {480, preferredHeight}; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restart();
    void stopTimer();
    int characterCount() const;
    void drawWindow(QPainter& painter, const QRectF& window, const UXColors& colors, bool dark);
    const QImage& shadow(const QRectF& window, bool dark);

    Scheduler& m_scheduler;
    Scheduler::TimerId m_timer = 0;
    ExpansionEffect m_effect = ExpansionEffect::Off;
    QString m_abbreviation = QStringLiteral(";sig");
    int m_replay = -1; // so that the first update restarts the loop
    double m_start = 0;
    QImage m_shadow; // the window's blurred shadow, made again when the size or the appearance changes
    QSize m_shadowSize;
    bool m_shadowDark = false;
};

} // namespace zv
