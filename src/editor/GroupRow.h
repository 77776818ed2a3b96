#pragma once

#include "library/SnippetLibrary.h"

#include <QWidget>

class QLineEdit;

namespace zv {

class LibraryGroupRow;
class LibraryModel;

// The sidebar row of one group: a LibraryGroupRow, or an inline name field while the model's `renaming` names
// this group. Return or leaving the field ends the rename; a blank name keeps the old one.
class GroupRow : public QWidget
{
    Q_OBJECT
public:
    GroupRow(const SnippetGroup& group, LibraryModel& model, QWidget* parent = nullptr);

    const QString& groupId() const { return m_group.id; }
    void setGroup(const SnippetGroup& group, qint64 count);
    LibraryGroupRow* row() const { return m_row; }
    QLineEdit* nameField() const { return m_field; }
    bool isRenaming() const;

    void commitRename();

private:
    void showState();

    SnippetGroup m_group;
    LibraryModel& m_model;
    LibraryGroupRow* m_row;
    QLineEdit* m_field;
    bool m_committing = false;
};

} // namespace zv
