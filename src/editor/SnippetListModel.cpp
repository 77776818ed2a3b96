#include "SnippetListModel.h"

#include "LibraryModel.h"
#include "library/SnippetStore.h"

#include <QMimeData>

#include <utility>

namespace zv {

SnippetListModel::SnippetListModel(LibraryModel& model, QObject* parent)
    : QAbstractListModel(parent)
    , m_model(model)
{
    connect(&model.store(), &SnippetStore::libraryChanged, this, &SnippetListModel::refresh);
    connect(&model, &LibraryModel::sectionChanged, this, &SnippetListModel::refresh);
    connect(&model, &LibraryModel::searchChanged, this, &SnippetListModel::refresh);
    refresh();
}

void SnippetListModel::refresh()
{
    const quint64 seen = std::exchange(m_shownGeneration, m_model.store().generation());
    if (m_model.store().onlyUpdatedSince(seen) && showUpdateInPlace())
        return;
    std::vector<int> rows = m_model.visibleIndices();
    const auto& snippets = m_model.store().library().snippets;
    bool same = rows.size() == m_rows.size();
    for (size_t i = 0; same && i < rows.size(); ++i)
        same = rows[i] == m_rows[i] && m_rowById.value(snippets[size_t(rows[i])].id, -1) == int(i);
    if (same) {
        if (!m_rows.empty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    m_rowById.clear();
    m_rowById.reserve(qsizetype(m_rows.size()));
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rowById.insert(snippets[size_t(m_rows[i])].id, int(i));
    endResetModel();
    Q_EMIT rowsReplaced();
}

// One snippet replaced in place, as by a keystroke in the form: when it stays in the list (or out of it) at its
// place between its neighbours, its row alone is drawn again.
bool SnippetListModel::showUpdateInPlace()
{
    const SnippetStore& store = m_model.store();
    const int index = int(store.lastUpdate().index);
    const Snippet& updated = store.library().snippets[size_t(index)];
    const int row = rowOf(updated.id);
    const bool listed = row >= 0 && m_rows[size_t(row)] == index;
    if (listed != m_model.shows(updated))
        return false;
    if (!listed)
        return true;
    const bool afterPrevious = row == 0 || m_model.sortsBefore(m_rows[size_t(row) - 1], index);
    const bool beforeNext = size_t(row) + 1 == m_rows.size() || m_model.sortsBefore(index, m_rows[size_t(row) + 1]);
    if (!afterPrevious || !beforeNext)
        return false;
    Q_EMIT dataChanged(this->index(row), this->index(row));
    return true;
}

int SnippetListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

const Snippet& SnippetListModel::snippet(int row) const
{
    return m_model.store().library().snippets[size_t(m_rows[size_t(row)])];
}

int SnippetListModel::rowOf(const QString& id) const
{
    return m_rowById.value(id, -1);
}

QString SnippetListModel::rowTitle(const Snippet& snippet)
{
    return snippet.name.isEmpty() ? tr("Untitled") : snippet.name;
}

QString SnippetListModel::preview(const QString& text)
{
    // Two lines at most are drawn: no need to carry a long text further than that.
    QString shown = text.left(400);
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return shown;
}

QVariant SnippetListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Snippet& s = snippet(index.row());
    switch (role) {
    case IdRole:
        return s.id;
    case Qt::DisplayRole:
    case TitleRole:
        return rowTitle(s);
    case AbbreviationRole:
        return s.abbreviation;
    case PreviewRole:
        return preview(s.text);
    case Qt::AccessibleTextRole:
        return rowTitle(s) + QLatin1Char(' ') + s.abbreviation;
    default:
        return {};
    }
}

Qt::ItemFlags SnippetListModel::flags(const QModelIndex& index) const
{
    return QAbstractListModel::flags(index) | Qt::ItemIsDragEnabled;
}

QStringList SnippetListModel::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

QMimeData* SnippetListModel::mimeData(const QModelIndexList& indexes) const
{
    QStringList ids;
    for (const QModelIndex& index : indexes)
        ids.push_back(index.data(IdRole).toString());
    auto* mime = new QMimeData;
    mime->setText(ids.join(QLatin1Char('\n')));
    return mime;
}

} // namespace zv
