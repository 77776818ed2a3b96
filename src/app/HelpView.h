#pragma once

#include "HelpTopic.h"
#include "uikit/UXThemedSymbol.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QListWidget;
class QScrollArea;

namespace zv {

// The Help window's content: the topics on the left, the chosen topic's page on the right. The first topic's
// examples follow the abbreviation prefix as it changes.
class HelpView : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize minimumSize {640, 420};
    // Wide enough for the longest topic, "Import, Export and Sharing", in bold while chosen, beside its symbol.
    static constexpr int sidebarWidth = 280;
    static constexpr int pageWidth = 560;

    // `prefix` and `searchShortcut` (the shortcut's text, empty when none is set) are read every time a page is
    // drawn; call prefixChanged() or searchShortcutChanged() when they change.
    explicit HelpView(std::function<QString()> prefix, std::function<QString()> searchShortcut = {},
                      QWidget* parent = nullptr);

    void prefixChanged() { showPage(); }
    void searchShortcutChanged() { showPage(); }

private:
    void showPage();
    QWidget* makePage(HelpTopic topic);

    std::function<QString()> m_prefix;
    std::function<QString()> m_searchShortcut;
    std::optional<HelpTopic> m_topic = HelpTopic::Start;
    QListWidget* m_list = nullptr;
    std::vector<std::unique_ptr<UXThemedSymbol>> m_topicSymbols;
    QScrollArea* m_detail = nullptr;
};

} // namespace zv
