#pragma once

#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace zv {

class UXLabel;

// A box row: the label (and an optional second line under it) at the leading side, the control at the trailing
// side. The control keeps its ideal width; the label gives way first, wrapping, but never below the narrower of
// 160 points and its own width.
class UXRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int verticalPadding = 8;
    static constexpr int contentHeight = 30;
    static constexpr int minimumHeight = contentHeight + 2 * verticalPadding;
    static constexpr int controlSpacing = 12;

    UXRow(const QString& label, std::optional<QString> sub = std::nullopt, QWidget* control = nullptr,
          QWidget* parent = nullptr);

    // min(160, ⌈w⌉ + 1) for a label `w` points wide in the 15-point font.
    static int labelMinimumWidth(double labelWidth);

    UXLabel* label() const { return m_label; }
    UXLabel* sub() const { return m_sub; }
    QWidget* control() const { return m_control; }
    // Puts `control` at the trailing end (13-point font, secondary text colour), replacing the one there.
    void setControl(QWidget* control);

private:
    QHBoxLayout* m_layout;
    UXLabel* m_label;
    UXLabel* m_sub = nullptr;
    QWidget* m_control = nullptr;
};

} // namespace zv
