#pragma once

#include <QWidget>

#include <functional>

namespace zv {

// The kit's top-level window: Escape closes it, unless `shouldClose` answers false. Escape reaches the window
// only when no child took it first (a text field with a completer, say).
class UXWindow : public QWidget
{
    Q_OBJECT
public:
    explicit UXWindow(std::function<bool()> shouldClose = {}, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<bool()> m_shouldClose;
};

} // namespace zv
