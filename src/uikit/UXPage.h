#pragma once

#include <QScrollArea>

#include <optional>

class QVBoxLayout;

namespace zv {

class UXGroup;

// A settings page: a vertical scroll area whose content column (18 points between groups, margins 6 above,
// 18 below, 20 leading, 14 trailing) scrolls with its margins. The page's own background is the window's.
class UXPage : public QScrollArea
{
    Q_OBJECT
public:
    static constexpr int spacing = 18;
    static constexpr QMargins margins {20, 6, 14, 18};

    explicit UXPage(QWidget* parent = nullptr);

    // Appends a group and returns it.
    UXGroup* addGroup(std::optional<QString> title = std::nullopt);
    template <typename View> View* add(View* view)
    {
        addView(view);
        return view;
    }
    void addView(QWidget* view);

    QWidget* column() const { return widget(); }

private:
    QVBoxLayout* m_column;
};

} // namespace zv
