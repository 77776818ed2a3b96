#pragma once

#include "UXChrome.h"
#include "UXFooter.h"
#include "UXSection.h"

#include <QWidget>

#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace zv {

class UXNavRow;

// The shell's left column: one navigation row per section, then the footer's link and app line. A click or
// the arrow, Home and End keys (while the list has focus) choose the selected section; the selection belongs to
// the caller, who hears of a choice through selectionChosen and sets it back with setSelection.
class UXSidebar : public QWidget
{
    Q_OBJECT
public:
    // The room above the first row. The desktop draws a window's title bar above the window, so no chrome leaves
    // room for title-bar buttons here.
    static constexpr int listTop = 14;

    UXSidebar(UXChrome chrome, const QString& label, const UXFooter& footer, QWidget* parent = nullptr);

    void setSections(std::vector<UXSection> sections);
    const std::vector<UXSection>& sections() const { return m_sections; }
    void setSelection(const UXSection& selection);
    const UXSection& selection() const { return m_selection; }

    // The section an arrow key moves to (-1 up, +1 down), or none: at either end, or when the selection is not
    // among the sections.
    static std::optional<UXSection> moved(const std::vector<UXSection>& sections, const UXSection& selection, int step);
    // The first (Home) or last (End) section; none in an empty list.
    static std::optional<UXSection> edge(const std::vector<UXSection>& sections, bool last);

    QScrollArea* list() const { return m_list; }
    const std::vector<UXNavRow*>& rows() const { return m_rows; }
    // What the list does with a key while it has focus; true when the key goes no further.
    bool handleKey(int key);

Q_SIGNALS:
    void selectionChosen(const zv::UXSection& section);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void choose(const UXSection& section);

    QScrollArea* m_list;
    QVBoxLayout* m_rowsLayout;
    std::vector<UXSection> m_sections;
    std::vector<UXNavRow*> m_rows;
    UXSection m_selection;
};

} // namespace zv
