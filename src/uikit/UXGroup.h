#pragma once

#include "UXBox.h"

#include <QWidget>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace zv {

class UXLabel;

// A titled group of a page: an optional heading row (13-point semibold title, accessory at the trailing end),
// the rows in a rounded box, and optional explanatory footer lines under the box.
class UXGroup : public QWidget
{
    Q_OBJECT
public:
    explicit UXGroup(std::optional<QString> title = std::nullopt, QWidget* parent = nullptr);

    UXBox* box() const { return m_box; }
    // Appends a row to the box and returns it.
    template <typename Row> Row* add(Row* row) { return m_box->add(row); }

    // Views at the trailing end of the heading row (a small button, say); shows the heading row.
    void addAccessory(QWidget* accessory);
    // A footer line in the secondary style at 12.5 points, wrapping as needed.
    UXLabel* addFooterText(const QString& text);
    void addFooter(QWidget* footer);

    UXLabel* title() const { return m_title; }

private:
    void ensureHeading();

    QVBoxLayout* m_layout;
    QWidget* m_heading = nullptr;
    QHBoxLayout* m_accessories = nullptr;
    UXLabel* m_title = nullptr;
    UXBox* m_box;
    QWidget* m_footer = nullptr;
};

} // namespace zv
