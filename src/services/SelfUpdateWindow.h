#pragma once

#include "SelfUpdatePanel.h"

#include <QPointer>

#include <memory>

class QWidget;

namespace zv {

class SelfUpdate;

// The update's floating progress panel: a small window on top of the others, titled "Zivadari Update" and
// without close, minimise or resize controls, centred on the screen. It is made on the first opening and kept.
class SelfUpdateWindow final : public SelfUpdatePanel
{
public:
    SelfUpdateWindow();
    ~SelfUpdateWindow() override;

    // The installer whose progress the panel shows and whose cancel and restart its buttons call; set once
    // after the installer is built, since the installer is built with this panel.
    void attach(SelfUpdate* update) { m_update = update; }

    void open() override;
    void close() override;
    void raise() override;

    QWidget* window() const { return m_window.get(); }

private:
    void make();

    QPointer<SelfUpdate> m_update;
    std::unique_ptr<QWidget> m_window;
};

} // namespace zv
