#pragma once

#include "SelfUpdateProgress.h"

#include <QWidget>

#include <functional>

class QProgressBar;

namespace zv {

class UXButton;
class UXLabel;

// The update's progress panel content, 380 points wide: the icon beside "Updating Zivadari" and the phase's
// status line, a progress bar (determinate once the download's size is known, none while waiting to quit), and
// "Cancel" while preparing or downloading or "Restart Zivadari" while waiting to quit.
class SelfUpdateView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int width = 380;
    static constexpr int height = 150;

    SelfUpdateView(SelfUpdateProgress& progress, std::function<void()> cancel, std::function<void()> quit,
                   QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showPhase();

    SelfUpdateProgress& m_progress;
    UXLabel* m_status;
    QProgressBar* m_bar;
    UXButton* m_cancel;
    UXButton* m_restart;
};

} // namespace zv
