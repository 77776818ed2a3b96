#include "SelfUpdateView.h"

#include "ServiceViews.h"

#include "uikit/UXAlert.h"
#include "uikit/UXButton.h"
#include "uikit/UXLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zv {

namespace {

using Kind = SelfUpdateProgress::Phase::Kind;
// The bar's range for a fraction: fine enough that every percent moves it.
constexpr int barSteps = 1000;

QWidget* header(UXLabel* status)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto* icon = new QLabel;
    icon->setPixmap(UXAlert::appIcon(52));
    icon->setFixedSize(52, 52);
    layout->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* heading = new UXLabel(ServiceViews::tr("Updating Zivadari", "Update panel: its heading"), 13, QFont::Bold);
    heading->setObjectName(QStringLiteral("updateHeading"));
    texts->addWidget(heading);
    texts->addWidget(status);
    layout->addLayout(texts, 1);
    return row;
}

} // namespace

SelfUpdateView::SelfUpdateView(SelfUpdateProgress& progress, std::function<void()> cancel, std::function<void()> quit,
                               QWidget* parent)
    : QWidget(parent)
    , m_progress(progress)
    , m_status(new UXLabel({}, 11, QFont::Normal, &UXColors::secondaryText))
    , m_bar(new QProgressBar)
    , m_cancel(new UXButton(ServiceViews::tr("Cancel", "Update panel: stops the update")))
    , m_restart(new UXButton(ServiceViews::tr("Restart Zivadari", "Update panel: quits and opens the new version")))
{
    setObjectName(QStringLiteral("selfUpdateView"));
    setFixedWidth(width);
    m_status->setObjectName(QStringLiteral("updateStatus"));
    m_status->setWrapping(true);
    m_bar->setObjectName(QStringLiteral("updateBar"));
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    m_cancel->setObjectName(QStringLiteral("updateCancel"));
    m_restart->setObjectName(QStringLiteral("updateRestart"));
    m_restart->setPrimary(true);
    connect(m_cancel, &QAbstractButton::clicked, this, [cancel = std::move(cancel)] { cancel(); });
    connect(m_restart, &QAbstractButton::clicked, this, [quit = std::move(quit)] { quit(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addWidget(header(m_status));
    column->addWidget(m_bar);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_restart);
    column->addLayout(buttons);
    column->addStretch(1);

    connect(&m_progress, &SelfUpdateProgress::phaseChanged, this, &SelfUpdateView::showPhase);
    showPhase();
}

void SelfUpdateView::showPhase()
{
    const SelfUpdateProgress::Phase& phase = m_progress.phase();
    m_status->setText(m_progress.statusText());
    m_bar->setVisible(phase.kind != Kind::WaitingToQuit);
    if (phase.kind == Kind::Downloading && phase.fraction) {
        m_bar->setRange(0, barSteps);
        m_bar->setValue(int(std::clamp(*phase.fraction, 0.0, 1.0) * barSteps));
    } else {
        m_bar->setRange(0, 0); // turns without a value
    }
    m_cancel->setVisible(phase.kind == Kind::Preparing || phase.kind == Kind::Downloading);
    m_restart->setVisible(phase.kind == Kind::WaitingToQuit);
}

void SelfUpdateView::keyPressEvent(QKeyEvent* event)
{
    const bool escape = event->key() == Qt::Key_Escape;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (escape && m_cancel->isVisible())
        m_cancel->click();
    else if (enter && m_restart->isVisible())
        m_restart->click();
    else
        QWidget::keyPressEvent(event);
}

} // namespace zv
