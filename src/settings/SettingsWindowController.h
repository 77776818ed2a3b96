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
    // The application's foreground counter and its reliable way of bringing a window to the front.
    struct Foreground
    {
        std::function<void()> enter;
        std::function<void()> leave;
        std::function<void(QWidget*)> showWindow;
    };
    struct Parts
    {
        SettingsNavigation& navigation;
        // Before the library shows: with nothing selected, selects the first snippet of the list.
        std::function<void()> selectFirstSnippet;
        SyncSettingsSwitch& syncSwitch;
        Defaults& defaults;
        Foreground foreground;
        // The window's content, given the action that closes the window.
        std::function<QWidget*(std::function<void()> close)> makeRoot;
        // The settings sidebar's width, and that of the library's group sidebar.
        int sidebarWidth = 200;
        int librarySidebarWidth = 160;
        // Puts the application menus into the window's menu bar.
        std::function<void(QMenuBar&)> installMenus;
    };

    static inline const QString frameKey = QStringLiteral("NSWindow Frame Settings");
    static constexpr int pageWidth = 760;
    static constexpr int minimumPageWidth = 700;
    static constexpr int height = 640;
    static constexpr int minimumHeight = 520;
    static constexpr int smallestLibrarySidebar = 160;

    explicit SettingsWindowController(Parts parts, QObject* parent = nullptr);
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

    Parts m_parts;
    UXWindow* m_window = nullptr;
};

} // namespace zv
