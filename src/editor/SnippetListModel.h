#pragma once

#include <QAbstractListModel>
#include <QHash>

#include <vector>

namespace zv {

class LibraryModel;
struct Snippet;

// The rows of the snippet list: the library model's visible snippets. It follows the store and the filter;
// a change that keeps the same rows in the same order only redraws them.
class SnippetListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, AbbreviationRole, PreviewRole };

    explicit SnippetListModel(LibraryModel& model, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction | Qt::CopyAction; }

    const Snippet& snippet(int row) const;
    int rowOf(const QString& id) const; // -1 when not listed

    // "Untitled" for an empty name; a name of spaces is shown as it is.
    static QString rowTitle(const Snippet& snippet);
    static QString preview(const QString& text);

    void refresh();

Q_SIGNALS:
    void rowsReplaced();

private:
    bool showUpdateInPlace();

    LibraryModel& m_model;
    quint64 m_shownGeneration = 0; // the store's library that the rows show
    std::vector<int> m_rows; // positions in the store's snippets
    QHash<QString, int> m_rowById;
};

} // namespace zv
