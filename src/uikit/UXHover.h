#pragma once

#include <QObject>

class QWidget;

namespace zv {

// Whether the pointer rests on a widget, for its hover highlight. Enter and leave alone leave a row highlighted
// after a context menu or a dialog took the pointer away, since the widget may never see the leave: a context menu,
// the window losing activation (a dialog) and hiding end the hover as well, and the next move over the widget
// brings it back. The widget is repainted on each change.
class UXHover : public QObject
{
    Q_OBJECT
public:
    explicit UXHover(QWidget* widget);

    bool isHovered() const { return m_hovered; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHovered(bool hovered);

    QWidget* m_widget;
    bool m_hovered = false;
};

} // namespace zv
