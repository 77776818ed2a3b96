#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace zv::gallery {

// One picture of the gallery: a window or panel built as the user would see it, drawn at `size`.
struct Entry
{
    QString name;
    // Empty: the window's own preferred size.
    QSize size;
    std::function<QWidget*()> make;
};

// Every window and panel of the application, in the order the gallery draws them. A new window adds one line to
// the list in Gallery.cpp.
const std::vector<Entry>& entries();

// The UI kit's own demonstration windows (KitGallery.cpp).
QWidget* makeKitSettings();
QWidget* makeKitAbout();
QWidget* makeKitPanel();

// The update alerts, the update's progress panel, the review window and the settings sections of the updates,
// the installation count and the review (ServicesGallery.cpp).
QWidget* makeUpdateAlert();
QWidget* makeCriticalUpdateAlert();
QWidget* makeUpToDateAlert();
QWidget* makeCheckFailedAlert();
QWidget* makeInstallFailedAlert();
QWidget* makeUpdateDownloading();
QWidget* makeUpdateWaitingToQuit();
QWidget* makeReviewForm();
QWidget* makeReviewRefused();
QWidget* makeReviewSent();
QWidget* makeServicesSettings();
// The same groups alone, as the settings window's General page places them.
QWidget* makeReviewGroup();
QWidget* makeUpdateGroup();
QWidget* makeInstallCountGroup();
QWidget* makeServicesSettingsUpdateAvailable();

// The shell's windows (ShellGallery.cpp).
QWidget* makeAbout();
QWidget* makeWelcomeContinue();
QWidget* makeWelcomeOpenSettings();
QWidget* makeWelcomeGranted();
QWidget* makeWelcomeFromBuildTree();
// The same in a Wayland session: IBus without the component file, GNOME before and after adding the input source,
// KDE, and the source chosen.
QWidget* makeWelcomeNotInstalled();
QWidget* makeWelcomeGnomeAdd();
QWidget* makeWelcomeGnomeChoose();
QWidget* makeWelcomeKde();
// sway, whose desktop passes no shortcut on to programs.
QWidget* makeWelcomeSway();
QWidget* makeWelcomeInputSourceChosen();
QWidget* makeWelcomeImport();
QWidget* makePeerImportResult();
QWidget* makeStatusMenu();
// The same where no shortcut reaches the program: no keys beside the rows.
QWidget* makeStatusMenuWithoutShortcuts();
// One picture per help topic.
std::vector<Entry> helpEntries();
// The snippet library page (LibraryGallery.cpp).
QWidget* makeLibraryPlain();
QWidget* makeLibraryRich();
// The formatted snippet in a Wayland session, with the note on plain text.
QWidget* makeLibraryRichWayland();
QWidget* makeLibraryEmpty();
QWidget* makeLibraryProblem();

// The floating panels and the clipboard history page (PanelsGallery.cpp).
QWidget* makeSearchPanel();
QWidget* makeSearchPanelEmpty();
QWidget* makeHistoryPanel();
QWidget* makeHistoryPanelOff();
QWidget* makeHistoryPanelNoKeyring();
QWidget* makeClipboardSettings();
QWidget* makeClipboardSettingsNoKeyring();
QWidget* makeClipboardSettingsOnlyWhenActive();

// The Animation and Expansion sections of the settings window (SettingsGallery.cpp).
QWidget* makeAnimationSettings();
QWidget* makeAnimationSettingsTypewriter();
QWidget* makeAnimationSettingsReduceMotion();
QWidget* makeAnimationSettingsNoCompositor();
QWidget* makeAnimationSettingsUnplaceable();
QWidget* makeExpansionSettings();
QWidget* makeExpansionSettingsUntrusted();
// A Wayland session whose input source is another one.
QWidget* makeExpansionSettingsWayland();
QWidget* makeAppPicker();
// The settings window on each of its sections (SettingsWindowGallery.cpp).
QWidget* makeSettingsSnippets();
QWidget* makeSettingsGeneral();
QWidget* makeSettingsGeneralSyncing();
QWidget* makeSettingsGeneralWayland();
QWidget* makeSettingsExpansion();
QWidget* makeSettingsAnimation();
QWidget* makeSettingsClipboard();
QWidget* makeSettingsAbout();

} // namespace zv::gallery
