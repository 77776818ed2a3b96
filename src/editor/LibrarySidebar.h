#pragma once

#include "LibrarySection.h"

#include <QScrollArea>

#include <vector>

class QLabel;
class QVBoxLayout;

namespace zv {

class GroupRow;
class LibraryGroupRow;
class LibraryModel;

// The left column of the library page: All Zivadari, the Groups heading and one row per group in stored order.
// A click or the Up and Down keys choose the section; snippets dropped on an entry move into that group (or out
// of every group, on All Zivadari); a group's context menu renames or deletes it.
class LibrarySidebar : public QScrollArea
{
    Q_OBJECT
public:
    enum class Direction { Up, Down, Left, Right };

    explicit LibrarySidebar(LibraryModel& model, QWidget* parent = nullptr);

    // The column width the page and the settings window use: the semibold 13-point "All Zivadari" plus room
    // for symbol, count and margins.
    static int width();
    static int columnWidth(); // at least 160

    std::vector<LibrarySection> sections() const;
    void moveSelection(Direction direction);

    GroupRow* groupRow(const QString& id) const;

    // The group context menu's two commands.
    void rename(const QString& id);
    void requestDelete(const QString& id);

    // Keeps the 8-point margin beside the content that a scroll bar needs when it takes room.
    void setScrollBarsTakeRoom(bool takeRoom);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reload();
    void showSection();
    void showContextMenu(GroupRow* row, const QPoint& position);

    LibraryModel& m_model;
    QVBoxLayout* m_column;
    LibraryGroupRow* m_all;
    QLabel* m_heading;
    std::vector<GroupRow*> m_rows;
    quint64 m_shownGeneration = 0; // the store's library that the counts show
};

} // namespace zv
