#pragma once

#include <QWidget>

namespace zv {

class LibraryModel;
class UXSearchField;

// The library page's part of the window header: the search field, New Group and New Snippet.
class LibraryToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit LibraryToolbar(LibraryModel& model, QWidget* parent = nullptr);

    UXSearchField* searchField() const { return m_search; }

private:
    UXSearchField* m_search;
};

} // namespace zv
