#pragma once

#include "ShellPorts.h"

#include "uikit/FormatTarget.h"

#include <QKeySequence>
#include <QObject>

#include <functional>

class QMenu;
class QMenuBar;

namespace zv {

// The application menus, arranged as Linux programs arrange theirs: File (new, open, import, export, quit), Edit
// (preferences), Format and Help (help, updates, review, about), each with its Alt letter, and F10 for the bar.
// Linux has no global menu bar, so a window that wants them (the settings window) asks for them in its own bar. Menus
// are filled when installed, for their keys, and again each time one opens, for the current update and review state.
class AppMenus : public QObject
{
    Q_OBJECT
public:
    // What the menus open that belongs to the shell itself. Each optional: an empty one leaves its row doing
    // nothing.
    struct Ports
    {
        std::function<void()> showAbout;
        std::function<void()> showHelp;
        std::function<void()> showReview;
        std::function<void()> showWelcome;
        std::function<void()> quit;
    };

    AppMenus(const ShellPorts& ports, Ports actions, QObject* parent = nullptr);

    // Adds the four menus to `bar`, and F10 to its window.
    void install(QMenuBar& bar);

    void fillFileMenu(QMenu& menu);
    void fillEditMenu(QMenu& menu);
    static void fillFormatMenu(QMenu& menu);
    void fillHelpMenu(QMenu& menu);

    static QKeySequence importKey();
    static QKeySequence exportKey();

    using FormatAction = void (FormatTarget::*)();
    // Carries out `action` on the focused format target; false when there is none.
    static bool sendToFocus(FormatAction action);

private:
    QMenu* addMenu(QMenuBar& bar, const QString& title, const QString& name, void (AppMenus::*fill)(QMenu&));
    void addUpdateItem(QMenu& menu);
    void addReviewItem(QMenu& menu);
    void addSuggestItem(QMenu& menu);

    const ShellPorts& m_ports;
    Ports m_actions;
};

} // namespace zv
