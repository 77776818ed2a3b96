#pragma once

#include "SettingsSection.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QMenuBar;
class QWidget;

namespace zv {

class Defaults;
class SettingsNavigation;
class SyncSettingsSwitch;
class UXWindow;

// The one settings window: made on the first request and kept for the rest of the run, so that closing only
// hides it and the next request shows it as it was left. A showing of the hidden window counts once in the
// application's foreground, a close leaves it once. Its frame is kept in the user defaults between runs.
class SettingsWindowController : public QObject
{
    Q_OBJECT
public:
    struct Deps
    {
        SettingsNavigation& navigation;
        SyncSettingsSwitch& syncSwitch;
        // Keeps the window's frame between runs.
        Defaults& defaults;
        // The settings sidebar's width, and that of the library's group sidebar.
        int sidebarWidth = 200;
        int librarySidebarWidth = 160;
    };

    // Each optional; what an empty one leaves out is said beside it.
    struct Ports
    {
        // The window's content, given the action that closes the window; empty: the window is blank.
        std::function<QWidget*(std::function<void()> close)> makeRoot;
        // Puts the application menus into the window's menu bar; empty: the window has no menu bar.
        std::function<void(QMenuBar&)> installMenus;
        // Before the library shows: with nothing selected, selects the first snippet of the list; empty: the
        // selection stays as it is.
        std::function<void()> selectFirstSnippet;
        // The application's foreground counter: the hidden window is shown, the shown window is closed; empty:
        // nothing is counted.
        std::function<void()> enterForeground;
        std::function<void()> leaveForeground;
        // The application's reliable way of bringing a window to the front; empty: the window is only shown.
        std::function<void(QWidget*)> showWindow;
    };

    static inline const QString frameKey = QStringLiteral("NSWindow Frame Settings");
    static constexpr int pageWidth = 760;
    static constexpr int minimumPageWidth = 700;
    static constexpr int height = 640;
    static constexpr int minimumHeight = 520;
    static constexpr int smallestLibrarySidebar = 160;

    explicit SettingsWindowController(Deps deps, Ports ports = {}, QObject* parent = nullptr);
    ~SettingsWindowController() override;

    // Opens the window, on `section` when one is given, else on the section shown last (General at first).
    void show(std::optional<SettingsSection> section = std::nullopt);
    // Opens the Zivadari section; with nothing selected, the first snippet of the list is selected first.
    void showLibrary();
    // Closes the window as its close button does; nothing before the window exists.
    void closeWindow();

    // The window, or none before the first show.
    UXWindow* window() const { return m_window; }
    // The content sizes at creation and at the least, for the given sidebars.
    static QSize contentSize(int sidebarWidth, int librarySidebarWidth);
    static QSize minimumContentSize(int sidebarWidth, int librarySidebarWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeWindow();
    void placeWindow();
    void saveFrame();

    Deps m_deps;
    Ports m_ports;
    UXWindow* m_window = nullptr;
};

} // namespace zv
