#include "SearchPanel.h"

#include "SearchView.h"
#include "panels/PanelPresenter.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace zv {

SearchPanel::SearchPanel(Deps services, QWidget* parent)
    : FloatingPanel(SearchView::size, services.focus, parent)
    , m_model(services.library, services.sound)
    , m_view(new SearchView(m_model, services.library, this))
    , m_presenter(new PanelPresenter(
          *this, services.scheduler,
          services.caret.value_or(CaretSource(CaretSource::Kind::Accessibility, services.queries, nullptr)),
          services.focus))
{
    m_model.setBackground(&services.scheduler, services.background);
    setObjectName(QStringLiteral("searchPanel"));
    setWindowTitle(tr("Search Zivadari"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(&m_model, &SearchModel::insertRequested, this, &SearchPanel::insertSnippet);
    connect(m_view, &SearchView::insertRequested, this, &SearchPanel::insertSnippet);
    connect(m_view, &SearchView::closeRequested, this, &SearchPanel::dismiss);
    connect(m_view, &SearchView::libraryRequested, this, &SearchPanel::libraryRequested);
    connect(m_presenter, &PanelPresenter::presented, this, [this] { m_view->field()->setFocus(); });
}

void SearchPanel::reset()
{
    m_model.reset();
    m_view->refresh();
}

void SearchPanel::showPanel()
{
    reset();
    m_presenter->open();
}

void SearchPanel::toggle()
{
    if (isVisible())
        dismiss();
    else
        showPanel();
}

void SearchPanel::insertSnippet(const Snippet& snippet)
{
    const Snippet chosen = snippet; // the reference may point into the library that the insertion changes
    dismiss();
    Q_EMIT snippetChosen(chosen);
}

} // namespace zv
