#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QStackedLayout;

namespace zv {

class LibraryCard;
class LibraryModel;
class SnippetEditor;
class SnippetList;
class UXButton;
class UXLabel;

// The snippet library page: groups, snippets and the form of the selected snippet side by side, with the store's
// problem shown in a banner over the bottom while there is one.
class LibraryView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int listWidth = 230;

    explicit LibraryView(LibraryModel& model, QWidget* parent = nullptr);

    SnippetList* list() const { return m_list; }
    // The form shown now, or none while the empty state is.
    SnippetEditor* editor() const { return m_editor; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showDetail();
    void libraryChanged();
    void focusName(const QString& id);
    void finishLeavingEditor(const std::optional<QString>& shownId);
    void showProblem();
    void placeBanner();

    LibraryModel& m_model;
    SnippetList* m_list;
    QWidget* m_detail;
    QStackedLayout* m_detailStack;
    LibraryCard* m_empty;
    UXLabel* m_emptyTitle;
    SnippetEditor* m_editor = nullptr;
    bool m_leavingEditor = false;
    QWidget* m_banner;
    UXLabel* m_bannerText;
    QLabel* m_bannerSymbol;
};

} // namespace zv
