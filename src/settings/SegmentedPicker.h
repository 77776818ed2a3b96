#pragma once

#include <QStringList>
#include <QWidget>

namespace zv {

// A row of mutually exclusive choices drawn as one rounded control, the chosen one filled with the accent. It
// keeps its ideal size. The arrow keys move the choice while it has the focus.
class SegmentedPicker : public QWidget
{
    Q_OBJECT
public:
    static constexpr int height = 26;
    static constexpr int padding = 12;

    explicit SegmentedPicker(const QStringList& titles, QWidget* parent = nullptr);

    int selectedIndex() const { return m_selected; }
    // Shows a choice; sends nothing.
    void setSelectedIndex(int index);
    // The user chose `index`: by a click, a key, or through an assistive technology.
    void choose(int index);
    const QStringList& titles() const { return m_titles; }
    // The segment's rectangle, for clicks in tests.
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The user chose `index`.
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // Tells assistive technologies which segment is checked now, and that it has the keyboard.
    void announceSelection(int previous);
    int segmentWidth(int index) const;

    QStringList m_titles;
    int m_selected = -1;
};

} // namespace zv
