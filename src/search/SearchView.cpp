#include "SearchView.h"

#include "SearchModel.h"
#include "expansion/SnippetSource.h"
#include "uikit/UXLabel.h"
#include "uikit/UXLinkButton.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>

namespace zv {

namespace {

constexpr int IdRole = Qt::UserRole + 1;

} // namespace

// The ranked results as list rows. Keeps the snippets' texts (shared, not copied), so the rows stay valid when the
// library changes, and makes each row's lines only when the list draws it.
class SearchResultRows : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void setResults(const std::vector<const Snippet*>& results)
    {
        beginResetModel();
        m_rows.clear();
        m_rows.reserve(results.size());
        for (const Snippet* s : results) {
            Snippet row;
            row.id = s->id;
            row.name = s->name;
            row.abbreviation = s->abbreviation;
            row.text = s->text;
            m_rows.push_back(std::move(row));
        }
        endResetModel();
    }
    const Snippet& at(int row) const { return m_rows[size_t(row)]; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const Snippet& snippet = at(index.row());
        switch (role) {
        case IdRole:
            return snippet.id;
        case PanelRowDelegate::TitleRole:
            return SearchView::titleOf(snippet);
        case PanelRowDelegate::SubtitleRole:
            return SearchView::previewOf(snippet);
        case PanelRowDelegate::TagRole:
            // A snippet without an abbreviation has no tag, not an empty one.
            return snippet.abbreviation.isEmpty() ? QVariant() : QVariant(snippet.abbreviation);
        default:
            return {};
        }
    }

private:
    std::vector<Snippet> m_rows;
};

SearchView::SearchView(SearchModel& model, const SnippetSource& library, QWidget* parent)
    : UXPanelView(tr("Search Zivadari", "Search panel: placeholder of the search field"), {13, QFont::Medium, 12},
                  parent)
    , m_model(model)
    , m_library(library)
    , m_rows(new SearchResultRows(this))
{
    setObjectName(QStringLiteral("searchView"));
    setFixedSize(size);
    list()->setModel(m_rows);

    auto* hint = new UXLabel(tr("Return inserts, Esc closes", "Search panel: hint at the bottom"), captionSize,
                             QFont::Normal, &UXColors::secondaryText);
    hint->setObjectName(QStringLiteral("hint"));
    footer()->addWidget(hint);
    footer()->addStretch(1);
    auto* open = new UXLinkButton(
        tr("Open Zivadari",
           "File menu, search panel and About: opens Settings on Zivadari (the snippets, groups and editor)"),
        captionSize);
    open->setObjectName(QStringLiteral("openZivadari"));
    open->keepRoomForFocusRing();
    footer()->addWidget(open);
    connect(open, &UXLinkButton::clicked, this, &SearchView::openLibrary);

    connect(this, &UXPanelView::queryEdited, &m_model, &SearchModel::setQuery);
    connect(this, &UXPanelView::moveRequested, this, [this](int step) {
        if (step > 0)
            m_model.moveDown();
        else
            m_model.moveUp();
    });
    connect(this, &UXPanelView::submitRequested, &m_model, &SearchModel::insertSelection);
    connect(this, &UXPanelView::cancelRequested, this, &SearchView::closeRequested);
    connect(this, &UXPanelView::rowActivated, this, &SearchView::insertRow);
    connect(&m_model, &SearchModel::queryChanged, this, &SearchView::refresh);
    connect(&m_model, &SearchModel::resultsChanged, this, &SearchView::refresh);
    connect(&m_model, &SearchModel::selectionChanged, this, &SearchView::showSelection);
    connect(list()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        if (index.isValid())
            m_model.setSelection(index.data(IdRole).toString());
    });
    refresh();
}

QString SearchView::noMatchesText()
{
    return tr("No snippet matches.", "Search panel: nothing found");
}

QString SearchView::emptyLibraryText()
{
    return tr("No snippets yet. Click Open Zivadari to make one.",
              "Search panel: there are no snippets yet; Open Zivadari is the button below");
}

QString SearchView::titleOf(const Snippet& snippet)
{
    return snippet.name.isEmpty() ? snippet.abbreviation : snippet.name;
}

QString SearchView::previewOf(const Snippet& snippet)
{
    QString text = snippet.text;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

void SearchView::refresh()
{
    setQuery(m_model.query());
    const std::vector<const Snippet*>& results = m_model.results();
    m_rows->setResults(results);
    if (results.empty())
        showMessage(m_library.snippets().empty() ? emptyLibraryText() : noMatchesText());
    else
        showList();
    fitWholeRows();
    showSelection();
}

void SearchView::resizeEvent(QResizeEvent* event)
{
    UXPanelView::resizeEvent(event);
    fitWholeRows();
}

void SearchView::fitWholeRows()
{
    // Every result row has a title and a preview line, so all rows are as tall as the first. As many whole rows as
    // fit share the list's room, each a few pixels taller than its lines need: the list then ends on a row's edge
    // right above the footer, with neither a cut row nor an empty band, and scrolls a row at a time.
    PanelRowDelegate* rows = rowDelegate();
    const int natural = m_rows->rowCount() > 0 ? rows->naturalRowHeight(m_rows->index(0, 0)) : 0;
    const int room = list()->parentWidget() ? list()->parentWidget()->height() : 0;
    const int fitting = natural > 0 ? room / natural : 0;
    const int row = fitting > 0 ? room / fitting : 0;
    if (row != rows->rowHeightAtLeast()) {
        rows->setRowHeightAtLeast(row);
        list()->doItemsLayout();
    }
    list()->setMaximumHeight(fitting > 0 ? fitting * row : QWIDGETSIZE_MAX);
}

void SearchView::showSelection()
{
    const std::optional<QString> selection = m_model.selection();
    QItemSelectionModel* selected = list()->selectionModel();
    if (!selection) {
        selected->clear();
        return;
    }
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        const QModelIndex index = m_rows->index(row, 0);
        if (index.data(IdRole).toString().compare(*selection, Qt::CaseInsensitive) == 0) {
            selected->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            list()->scrollTo(index, QAbstractItemView::EnsureVisible);
            return;
        }
    }
    selected->clear();
}

void SearchView::insertRow(int row)
{
    if (row < 0 || row >= m_rows->rowCount())
        return;
    const QString id = m_rows->at(row).id;
    for (const Snippet* snippet : m_model.results()) {
        if (snippet->id == id) {
            const Snippet chosen = *snippet; // the action may change the library
            Q_EMIT insertRequested(chosen);
            return;
        }
    }
}

void SearchView::openLibrary()
{
    Q_EMIT closeRequested();
    Q_EMIT libraryRequested();
}

} // namespace zv
