#include "Gallery.h"

namespace zv::gallery {

const std::vector<Entry>& entries()
{
    static const std::vector<Entry> list = [] {
        std::vector<Entry> l {
            {QStringLiteral("kit-settings"), {900, 700}, &makeKitSettings},
            {QStringLiteral("kit-about"), {900, 760}, &makeKitAbout},
            {QStringLiteral("kit-panel"), {620, 420}, &makeKitPanel},
            {QStringLiteral("library-plain"), {1000, 640}, &makeLibraryPlain},
            {QStringLiteral("library-rich"), {1000, 640}, &makeLibraryRich},
            {QStringLiteral("library-rich-wayland"), {1000, 640}, &makeLibraryRichWayland},
            {QStringLiteral("library-empty"), {1000, 640}, &makeLibraryEmpty},
            {QStringLiteral("library-problem"), {1000, 640}, &makeLibraryProblem},
            {QStringLiteral("about"), {}, &makeAbout},
            {QStringLiteral("welcome-continue"), {}, &makeWelcomeContinue},
            {QStringLiteral("welcome-open-settings"), {}, &makeWelcomeOpenSettings},
            {QStringLiteral("welcome-granted"), {}, &makeWelcomeGranted},
            {QStringLiteral("welcome-build-tree"), {}, &makeWelcomeFromBuildTree},
            {QStringLiteral("welcome-wayland-not-installed"), {}, &makeWelcomeNotInstalled},
            {QStringLiteral("welcome-wayland-gnome-add"), {}, &makeWelcomeGnomeAdd},
            {QStringLiteral("welcome-wayland-gnome-choose"), {}, &makeWelcomeGnomeChoose},
            {QStringLiteral("welcome-wayland-kde"), {}, &makeWelcomeKde},
            {QStringLiteral("welcome-wayland-sway"), {}, &makeWelcomeSway},
            {QStringLiteral("welcome-wayland-chosen"), {}, &makeWelcomeInputSourceChosen},
            {QStringLiteral("welcome-import"), {}, &makeWelcomeImport},
            {QStringLiteral("import-result-peers"), {}, &makePeerImportResult},
            {QStringLiteral("status-menu"), {}, &makeStatusMenu},
            {QStringLiteral("status-menu-no-shortcuts"), {}, &makeStatusMenuWithoutShortcuts},
            {QStringLiteral("search-panel"), {520, 360}, &makeSearchPanel},
            {QStringLiteral("search-panel-empty"), {520, 360}, &makeSearchPanelEmpty},
            {QStringLiteral("history-panel"), {520, 400}, &makeHistoryPanel},
            {QStringLiteral("history-panel-off"), {520, 400}, &makeHistoryPanelOff},
            {QStringLiteral("history-panel-no-keyring"), {520, 400}, &makeHistoryPanelNoKeyring},
            {QStringLiteral("clipboard-settings"), {640, 420}, &makeClipboardSettings},
            {QStringLiteral("clipboard-settings-no-keyring"), {640, 460}, &makeClipboardSettingsNoKeyring},
            {QStringLiteral("clipboard-settings-only-when-active"), {640, 480}, &makeClipboardSettingsOnlyWhenActive},
            {QStringLiteral("animation-settings"), {640, 640}, &makeAnimationSettings},
            {QStringLiteral("animation-settings-typewriter"), {640, 720}, &makeAnimationSettingsTypewriter},
            {QStringLiteral("animation-settings-reduce-motion"), {640, 660}, &makeAnimationSettingsReduceMotion},
            {QStringLiteral("animation-settings-no-compositor"), {640, 680}, &makeAnimationSettingsNoCompositor},
            {QStringLiteral("animation-settings-unplaceable"), {640, 680}, &makeAnimationSettingsUnplaceable},
            {QStringLiteral("expansion-settings"), {640, 900}, &makeExpansionSettings},
            {QStringLiteral("expansion-settings-untrusted"), {640, 700}, &makeExpansionSettingsUntrusted},
            {QStringLiteral("expansion-settings-wayland"), {640, 760}, &makeExpansionSettingsWayland},
            {QStringLiteral("app-picker"), {420, 360}, &makeAppPicker},
            {QStringLiteral("update-alert"), {520, 200}, &makeUpdateAlert},
            {QStringLiteral("update-alert-critical"), {520, 200}, &makeCriticalUpdateAlert},
            {QStringLiteral("update-up-to-date"), {460, 160}, &makeUpToDateAlert},
            {QStringLiteral("update-check-failed"), {460, 160}, &makeCheckFailedAlert},
            {QStringLiteral("update-install-failed"), {520, 180}, &makeInstallFailedAlert},
            {QStringLiteral("update-progress-downloading"), {380, 150}, &makeUpdateDownloading},
            {QStringLiteral("update-progress-waiting"), {380, 150}, &makeUpdateWaitingToQuit},
            {QStringLiteral("review-form"), {460, 540}, &makeReviewForm},
            {QStringLiteral("review-form-refused"), {460, 590}, &makeReviewRefused},
            {QStringLiteral("review-sent"), {460, 230}, &makeReviewSent},
            {QStringLiteral("services-settings"), {620, 560}, &makeServicesSettings},
            {QStringLiteral("services-settings-update-available"), {620, 600}, &makeServicesSettingsUpdateAvailable},
            {QStringLiteral("settings-zivadari"), {1120, 640}, &makeSettingsSnippets},
            {QStringLiteral("settings-general"), {1120, 640}, &makeSettingsGeneral},
            {QStringLiteral("settings-general-syncing"), {1120, 640}, &makeSettingsGeneralSyncing},
            {QStringLiteral("settings-general-wayland"), {1120, 640}, &makeSettingsGeneralWayland},
            {QStringLiteral("settings-expansion"), {1120, 640}, &makeSettingsExpansion},
            {QStringLiteral("settings-animation"), {1120, 640}, &makeSettingsAnimation},
            {QStringLiteral("settings-clipboard"), {1120, 640}, &makeSettingsClipboard},
            {QStringLiteral("settings-about"), {1120, 640}, &makeSettingsAbout},
        };
        for (Entry& help : helpEntries())
            l.push_back(std::move(help));
        return l;
    }();
    return list;
}

} // namespace zv::gallery
