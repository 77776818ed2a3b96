#pragma once

#include "core/Scheduler.h"

#include <QAbstractButton>

namespace zv {

// The kit's switch: a 30 × 18 capsule with a 14-point knob, padded to a 34 × 28 tap area. A click inverts the
// value at once and slides the knob over 0.15 s (ease-out) while the track colour cross-fades; a value set from
// code shows at once.
class UXSwitch : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr double duration = 0.15;
    static constexpr double frameInterval = 1.0 / 60;
    static constexpr QSize tapSize {34, 28};
    static constexpr QRectF track {2, 5, 30, 18};
    static constexpr double knobSize = 14;

    explicit UXSwitch(QWidget* parent = nullptr, Scheduler* scheduler = nullptr);
    ~UXSwitch() override;

    // Knob offset from the track's left edge for an "on" amount between 0 (off) and 1 (on): 2 to 14.
    static double knobOffset(double onAmount) { return 2 + 12 * onAmount; }
    // The animation's "on" amount `elapsed` seconds after a change from `from` to `to`.
    static double onAmountAt(double elapsed, double from, double to);

    // What is drawn now: 0 is off, 1 on, between while the knob slides.
    double onAmount() const { return m_onAmount; }
    double knobPosition() const { return knobOffset(m_onAmount); }
    bool isAnimating() const { return m_timer != 0; }

    QSize sizeHint() const override { return tapSize; }
    QSize minimumSizeHint() const override { return tapSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    void showValue(bool on);
    void startAnimation(bool on);
    void tick();
    void stopAnimation();

    Scheduler& m_scheduler;
    Scheduler::TimerId m_timer = 0;
    double m_onAmount = 0;
    double m_from = 0;
    double m_to = 0;
    double m_start = 0;
    bool m_clicked = false;
};

} // namespace zv
