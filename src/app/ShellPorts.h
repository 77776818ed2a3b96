#pragma once

#include "settings/SettingsSection.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace zv {

// The shell's calls into windows and services that live in other subsystems. The composition root fills each
// once that subsystem exists; a port left empty does nothing when called (see `call`).
struct ShellPorts
{
    // The settings window: show on a section (none: the section shown last), and show the snippet library
    // with a snippet selected.
    std::function<void(std::optional<SettingsSection> section)> showSettings;
    std::function<void()> showLibrary;
    // The library model's "new snippet" and "new group", after the library is shown.
    std::function<void()> newSnippet;
    std::function<void()> newGroup;
    // Import a snippet or CSV file; export the whole library.
    std::function<void()> importSnippets;
    std::function<void()> exportSnippets;
    // The floating panels: show (never toggle).
    std::function<void()> showSearchPanel;
    std::function<void()> showClipboardPanel;
    // The update checker: the announced version, its alert, whether a check runs, a check the user asked for.
    std::function<std::optional<QString>()> availableUpdateVersion;
    std::function<void()> showUpdateAlert;
    std::function<bool()> isCheckingForUpdates;
    std::function<void()> checkForUpdates;
    // The installation's ideas page.
    std::function<void()> openIdeasPage;
    // The review form: whether this installation's review was sent, and the window's content (its close action
    // closes the review window).
    std::function<bool()> reviewSent;
    std::function<QWidget*(std::function<void()> close)> makeReviewView;

    template <typename R, typename... Args, typename... Given>
    static R call(const std::function<R(Args...)>& port, Given&&... given)
    {
        if (port)
            return port(std::forward<Given>(given)...);
        return R();
    }
};

} // namespace zv
