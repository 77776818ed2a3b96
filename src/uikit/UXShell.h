#pragma once

#include "UXChrome.h"
#include "UXFooter.h"
#include "UXSection.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <vector>

class QStackedWidget;

namespace zv {

class UXHeader;
class UXSidebar;

// The frame of a settings window: the sidebar at the width the footer rule gives, a 1-point divider, and to the
// right the selected section's header (title, accessory, close button) above its page. The shell knows nothing
// of the sections: the caller hands in the sections and builds each page and accessory on request.
//
//   UXShell::Pages pages;
//   pages.page = [](const UXSection& s) { return makePage(s); };
//   UXShell shell(UXChrome::Window, tr("Close"), tr("Settings"), footer, pages);
//   shell.setSections(sections);
//   shell.setSelection(sections.front());
class UXShell : public QWidget
{
    Q_OBJECT
public:
    // Build a section's page and header accessory; each is asked once per section and kept. Without `accessory`
    // the header has none.
    struct Pages
    {
        std::function<QWidget*(const UXSection&)> page;
        std::function<QWidget*(const UXSection&)> accessory;
    };

    UXShell(UXChrome chrome, const QString& closeTitle, const QString& sidebarLabel, const UXFooter& footer,
            Pages pages = {}, QWidget* parent = nullptr);

    void setSections(std::vector<UXSection> sections);
    const std::vector<UXSection>& sections() const { return m_sections; }
    // Shows the section's header and page, also for a section that is not in the list.
    void setSelection(const UXSection& selection);
    const UXSection& selection() const { return m_selection; }

    // The sidebar column and the divider together: the page column starts here.
    int sidebarWidth() const { return m_sidebarWidth; }

Q_SIGNALS:
    // The user chose another section in the sidebar; the shell shows it already.
    void selectionChanged(const zv::UXSection& section);
    void closeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateWidth();
    void followTheList(QWidget& page);
    QWidget* pageFor(const UXSection& section);
    QWidget* accessoryFor(const UXSection& section);

    UXFooter m_footer;
    Pages m_make;
    UXSidebar* m_sidebar;
    UXHeader* m_header;
    QStackedWidget* m_pages;
    std::vector<UXSection> m_sections;
    UXSection m_selection;
    QHash<QString, QWidget*> m_builtPages;
    QHash<QString, QWidget*> m_builtAccessories;
    int m_sidebarWidth = 0;
};

} // namespace zv
