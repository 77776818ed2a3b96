#pragma once

#include "PanelRowDelegate.h"

#include <QWidget>

class QHBoxLayout;
class QLineEdit;
class QListView;
class QStackedWidget;
class QVBoxLayout;

namespace zv {

class UXLabel;

// The content of a floating panel: a large search field with the magnifying glass, a divider, a list of two-line
// rows or one centred message in its place, a divider and a footer row in the caption style. The field keeps the
// keyboard; the arrow keys, Return and Escape never reach it and come out as the signals below.
class UXPanelView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double fieldSize = 20;
    static constexpr double captionSize = 11;

    UXPanelView(const QString& placeholder, PanelRowDelegate::Style rowStyle, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QListView* list() const { return m_list; }
    PanelRowDelegate* rowDelegate() const { return m_delegate; }
    UXLabel* message() const { return m_message; }
    QHBoxLayout* footer() const { return m_footer; }

    // A line under the search row, shown or hidden by its owner.
    void addBanner(QWidget* banner);
    // The list, or the message in its place.
    void showList();
    void showMessage(const QString& text);
    // Shows the field's text unless it already shows it (the caret stays where it is while typing).
    void setQuery(const QString& text);

Q_SIGNALS:
    void queryEdited(const QString& text);
    void moveRequested(int step);
    void submitRequested();
    void cancelRequested();
    // A double-click on a row.
    void rowActivated(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* searchRow(const QString& placeholder);

    QVBoxLayout* m_layout;
    QLineEdit* m_field;
    QStackedWidget* m_content;
    QListView* m_list;
    UXLabel* m_message;
    QHBoxLayout* m_footer;
    PanelRowDelegate* m_delegate;
    int m_bannerIndex = 1;
};

} // namespace zv
