#pragma once

#include <QListView>
#include <QSet>

class QLabel;
class QMenu;

namespace zv {

class LibraryModel;
class SnippetListModel;
class UXLabel;

// The middle column of the library page: the visible snippets, several of which can be selected, dragged onto
// a group, deleted with the Delete key, or moved, duplicated, exported and deleted from the context menu. The
// selection lives in the library model.
class SnippetList : public QListView
{
    Q_OBJECT
public:
    explicit SnippetList(LibraryModel& model, QWidget* parent = nullptr);

    // The snippets a right-click at `position` acts on: the clicked row, or the whole selection when that row is
    // part of it, or none on an empty part of the list.
    QSet<QString> contextIds(const QPoint& position) const;
    // The menu for those ids (the caller runs and deletes it).
    QMenu* contextMenu(const QSet<QString>& ids);
    void duplicate(const QSet<QString>& ids);

    // The placeholder over an empty list: its title and symbol, or nothing while snippets are listed.
    struct EmptyState
    {
        QString title;
        QString symbol;
    };
    std::optional<EmptyState> emptyState() const;
    QWidget* emptyOverlay() const { return m_overlay; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showSelection();
    void takeSelection();
    void showEmptyState();

    LibraryModel& m_model;
    SnippetListModel* m_rows;
    QWidget* m_overlay;
    UXLabel* m_overlayTitle;
    QLabel* m_overlaySymbol;
    bool m_syncing = false;
};

} // namespace zv
