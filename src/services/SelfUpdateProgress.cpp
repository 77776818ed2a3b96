#include "SelfUpdateProgress.h"

namespace zv {

void SelfUpdateProgress::setPhase(const Phase& phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

QString SelfUpdateProgress::statusText() const
{
    switch (m_phase.kind) {
    case Phase::Kind::Preparing:
        return tr("Getting ready…");
    case Phase::Kind::Downloading:
        return tr("Downloading…");
    case Phase::Kind::Installing:
        return tr("Installing. Lumeno Zivadari opens again in a moment.");
    case Phase::Kind::WaitingToQuit:
        return tr("Lumeno Zivadari needs to quit to finish. Then click Restart Zivadari.");
    }
    return {};
}

} // namespace zv
