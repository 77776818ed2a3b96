#pragma once

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace zv {

class UXSeparator;

// The rounded surface that holds a group's rows. It puts a hairline between consecutive shown rows by itself;
// a hidden row takes its separator with it, and no separator follows the last shown row.
class UXBox : public QWidget
{
    Q_OBJECT
public:
    static constexpr int horizontalPadding = 12;
    static constexpr double cornerRadius = 10;

    explicit UXBox(QWidget* parent = nullptr);
    ~UXBox() override;

    // Appends a row and returns it, so that a page can keep the pointer while it builds.
    template <typename Row> Row* add(Row* row)
    {
        addRow(row);
        return row;
    }
    void addRow(QWidget* row);
    // Removes and deletes every row.
    void clear();

    const std::vector<QWidget*>& rows() const { return m_rows; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeSeparators();

    QVBoxLayout* m_layout;
    std::vector<QWidget*> m_rows;
    std::vector<UXSeparator*> m_separators; // m_separators[i] follows m_rows[i]
};

} // namespace zv
