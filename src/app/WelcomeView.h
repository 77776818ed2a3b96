#pragma once

#include "core/Scheduler.h"
#include "platform/Accessibility.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace zv {

class GlobalShortcuts;
class InputSourceSetup;
class KeyboardLayout;
class LoginItem;
class Preferences;
class SearchHotKey;
class UXButton;
class UXLabel;
class UXSwitch;

// The welcome guide's content: the permission to type into other applications, the search shortcut, and the tray
// icon with the "Open at login" switch. It follows the permission's notice, so a grant shows at once. In a Wayland
// session the first step is the input source instead: there abbreviations expand only once the user has chosen
// the program's IBus engine, which the guide adds to GNOME's input sources itself and explains elsewhere; it
// follows the engine's notice, so the user's pick in the desktop's menu shows at once.
class WelcomeView : public QWidget
{
    Q_OBJECT
public:
    // The faces of the permission step: ask, then point to the settings, then done.
    enum class Face { Continue, OpenSettings, Granted };
    // The faces of the input source step: done; IBus does not offer it (not installed); add it (GNOME); choose it
    // (GNOME, added); what to do elsewhere.
    enum class InputSourceFace { Chosen, Install, Add, Choose, Explain };

    struct Deps
    {
        const Accessibility& accessibility;
        const Preferences& preferences;
        const KeyboardLayout* layout = nullptr;
        LoginItem* loginItem = nullptr;
        Scheduler& scheduler;
        // Whether another program holds the search shortcut; none: taken as working.
        const SearchHotKey* hotKey = nullptr;
        // A Wayland session: the first step is the input source.
        InputSourceSetup* inputSource = nullptr;
        // The other text expanders whose snippets were found on this computer ("AutoKey"); none: no import step.
        QStringList peerNames = {};
        // Where the desktop binds the panels' shortcuts (Wayland); none: the hot keys are grabbed (X11).
        const GlobalShortcuts* globalShortcuts = nullptr;
        // The command to bind in the desktop's keyboard settings where no shortcut reaches the program.
        QString searchCommand = {};
    };

    // Each optional: an empty one leaves its button doing nothing beyond the guide's own change.
    struct Ports
    {
        std::function<void()> done;
        // Turns on what typing into other applications needs (on Linux: the accessibility bus).
        std::function<void()> requestTrust;
        std::function<void()> openAccessibilitySettings;
        std::function<void()> showGeneralSettings;
        std::function<void()> refreshExpander;
        std::function<void(const QString& error)> showLoginItemError;
        std::function<void()> showHelp;
        // Imports the snippets of the other text expanders found.
        std::function<void()> importPeerSnippets;
    };

    static constexpr int width = 560;

    WelcomeView(Deps sources, Ports actions, QWidget* parent = nullptr);

    Face face() const;
    bool granted() const { return m_granted; }
    InputSourceFace inputSourceFace() const;
    // Adds the engine to the desktop's input sources (GNOME), as the step's button does.
    void addInputSource();
    // A change of the permission is shown and handed to the expander.
    void trustChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeStep(int number, const QString& title, UXLabel* text, QWidget* control);
    QWidget* makePermissionControl();
    QWidget* makeInputSourceControl();
    QString inputSourceText() const;
    // Everything in order: the permission, or the input source in a Wayland session.
    bool ready() const;
    QWidget* makeLoginSwitch();
    QWidget* makeImportStep();
    void update();
    void updatePermission();
    void updateInputSource();
    void launchAtLoginChanged(bool on);
    QString searchStepText() const;
    QString trayStepText() const;

    Deps m_sources;
    Ports m_actions;
    bool m_granted = false;
    bool m_requested = false;
    bool m_addFailed = false;

    UXLabel* m_permissionText = nullptr;
    UXLabel* m_searchText = nullptr;
    UXLabel* m_trayText = nullptr;
    QLabel* m_checkMark = nullptr;
    UXButton* m_continue = nullptr;
    UXButton* m_openSettings = nullptr;
    UXButton* m_doneButton = nullptr;
    UXButton* m_addInputSource = nullptr;
    UXButton* m_help = nullptr;
    UXSwitch* m_loginSwitch = nullptr;
};

} // namespace zv
