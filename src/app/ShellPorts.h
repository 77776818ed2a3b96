#pragma once

#include "settings/SettingsSection.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace zv {

// The shell's calls into windows and services that live in other subsystems. The composition root fills them
// while it builds the shell; each is required but the panels' two.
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
    // The floating panels: show (never toggle). Optional: without global hot keys there are no panels, and the
    // rows that show them do nothing.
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
};

} // namespace zv
