#pragma once

#include <QAccessibleWidget>

#include <memory>
#include <vector>

namespace zv {

class SegmentedPicker;

// What assistive technologies see of a segmented picker: a group named as its row, holding one radio button per
// choice, the chosen one checked. The segments are drawn, not widgets, so each is an interface of its own here.
class SegmentedPickerAccessible : public QAccessibleWidget
{
public:
    explicit SegmentedPickerAccessible(SegmentedPicker* picker);
    ~SegmentedPickerAccessible() override;

    // Serves segmented pickers from now on. Needs the QApplication.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;

    SegmentedPicker* picker() const;

private:
    // Made on the first question, then kept: a screen reader knows each child by its registered id.
    mutable std::vector<QAccessibleInterface*> m_segments;
};

} // namespace zv
