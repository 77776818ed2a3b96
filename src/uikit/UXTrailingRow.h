#pragma once

#include <QWidget>

class QHBoxLayout;

namespace zv {

// A row of widgets side by side without margins: the content at the leading side, the controls pushed to the
// trailing edge by the free space between them. What a settings row's control, a free row or a footer is made of.
class UXTrailingRow : public QWidget
{
    Q_OBJECT
public:
    // `spacing` between the widgets; the style's when negative.
    explicit UXTrailingRow(int spacing = -1, QWidget* parent = nullptr);

    // After the content so far, at the leading side.
    void addContent(QWidget* widget, Qt::Alignment alignment = {});
    // After the controls so far, at the trailing side.
    void addControl(QWidget* widget, Qt::Alignment alignment = {});
    // Takes all the width it is given rather than its own, so that in a free row the controls reach its trailing
    // edge.
    void setSpanning();

private:
    QHBoxLayout* m_layout;
    int m_contentCount = 0;
};

} // namespace zv
