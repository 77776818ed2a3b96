#include "ClipboardHistoryPanel.h"

#include "ClipboardHistory.h"
#include "ClipboardHistoryView.h"
#include "core/Scheduler.h"
#include "panels/PanelPresenter.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace zv {

ClipboardHistoryPanel::ClipboardHistoryPanel(Deps services, QWidget* parent)
    : FloatingPanel(ClipboardHistoryView::size, services.focus, parent)
    , m_services(services)
    , m_model(services.history)
    , m_view(new ClipboardHistoryView(m_model, services.clock, this))
    , m_presenter(new PanelPresenter(
          *this, services.scheduler,
          services.caret.value_or(CaretSource(CaretSource::Kind::Accessibility, services.queries, nullptr)),
          services.focus))
{
    setObjectName(QStringLiteral("clipboardHistoryPanel"));
    setWindowTitle(tr("Clipboard History"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(&m_model, &ClipboardPanelModel::pasteRequested, this, &ClipboardHistoryPanel::pasteAfterClose);
    connect(&m_model, &ClipboardPanelModel::closeRequested, this, &ClipboardHistoryPanel::dismiss);
    connect(m_presenter, &PanelPresenter::presented, this, [this] { m_view->field()->setFocus(); });
}

ClipboardHistoryPanel::~ClipboardHistoryPanel()
{
    if (m_pasteTimer)
        m_services.scheduler.cancel(m_pasteTimer);
}

void ClipboardHistoryPanel::reset()
{
    m_model.reset();
    m_view->refresh();
}

void ClipboardHistoryPanel::showPanel()
{
    reset();
    m_presenter->open();
}

void ClipboardHistoryPanel::toggle()
{
    if (isVisible())
        dismiss();
    else
        showPanel();
}

void ClipboardHistoryPanel::pasteAfterClose(const ClipboardItem& item)
{
    dismiss();
    if (m_pasteTimer)
        m_services.scheduler.cancel(m_pasteTimer);
    m_pasteTimer = m_services.scheduler.after(pasteDelay, [this, item] {
        m_pasteTimer = 0;
        m_services.history.paste(item);
    });
}

} // namespace zv
