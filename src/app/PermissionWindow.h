#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace zv {

class Defaults;
class WindowForeground;

// Owns the welcome guide's window: one at a time, made afresh on each opening (so the permission step starts
// over), and gone once closed. However it closes, the guide counts as seen.
class PermissionWindow : public QObject
{
    Q_OBJECT
public:
    static inline const QString hasSeenWelcomeKey = QStringLiteral("hasSeenWelcome");

    // `makeView` builds the guide's content; its argument closes the guide.
    PermissionWindow(WindowForeground& foreground, Defaults& defaults,
                     std::function<QWidget*(std::function<void()> close)> makeView, QObject* parent = nullptr);
    ~PermissionWindow() override;

    // Opens the guide, or brings the open one to the front.
    void show();
    void close();
    // The open guide's window, or null.
    QWidget* window() const { return m_window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closed();

    WindowForeground& m_foreground;
    Defaults& m_defaults;
    std::function<QWidget*(std::function<void()> close)> m_makeView;
    QPointer<QWidget> m_window;
};

} // namespace zv
