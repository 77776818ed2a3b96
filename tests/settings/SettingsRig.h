#pragma once

#include "../clipboard/HistoryRig.h"
#include "clipboard/ClipboardHistorySettings.h"
#include "editor/LibraryModel.h"
#include "editor/LibraryToolbar.h"
#include "editor/LibraryView.h"
#include "library/SnippetStore.h"
#include "panels/SearchHotKey.h"
#include "preferences/Preferences.h"
#include "preferences/SettingsSync.h"
#include "preferences/SyncedSettings.h"
#include "settings/AnimationSettings.h"
#include "settings/ExpansionSettings.h"
#include "settings/GeneralPage.h"
#include "settings/SettingsAboutPage.h"
#include "settings/SettingsPage.h"
#include "settings/SyncSettingsSwitch.h"
#include "support/FakeAccessibility.h"
#include "support/FakeApplicationCatalog.h"
#include "support/FakeDesktopSettings.h"
#include "support/FakeDialogs.h"
#include "support/FakeHotKeys.h"
#include "support/FakeLoginItem.h"
#include "support/FakeSound.h"
#include "support/FakeWorkspace.h"
#include "support/ManualScheduler.h"
#include "support/TempDir.h"

#include <QDir>

#include <memory>
#include <vector>

namespace zv::test {

// The settings window's pages made from doubles as the composition root makes them from the real services: the
// store on the default folder under a private XDG_DATA_HOME, the settings sync started, dialogs answered from a
// script.
class SettingsRig
{
public:
    SettingsRig()
    {
        qputenv("XDG_DATA_HOME", dir.file(QStringLiteral("data")).toUtf8());
        store = std::make_unique<SnippetStore>(defaults, scheduler, scheduler, SnippetStore::defaultFolder(),
                                               dir.file(QStringLiteral("cleanup.json")),
                                               [] { return QStringLiteral(";"); });
        store->load(false);
        library = std::make_unique<LibraryModel>(*store, dialogs);
        sync.start(SettingsSync::applicationId, QStringLiteral("Lumeno Zivadari"),
                   makeSyncedSettings(defaults, nullptr), defaults, [] {});
        sync.setAskAboutExistingSettings([this](const SettingsSync::ExistingSettingsQuestion&) {
            ++questions;
            return answer;
        });
        syncSwitch = std::make_unique<SyncSettingsSwitch>(sync, scheduler,
                                                          SyncSettingsSwitch::defaultChooser(dialogs, scheduler));
        general.showWelcome = [this] { ++welcomes; };
        general.showHelp = [this] { ++helps; };
        general.showError = [this](const QString& error) { errors << error; };
        about.showWelcome = [this] { ++welcomes; };
        about.showReview = [this] { ++reviews; };
        about.reviewSent = [this] { return reviewSent; };
        about.openVendorPage = [this](const QString& page) { openedPages << page; };
        about.openUrl = [this](const QUrl& url) { openedUrls << url; };
        app.siteHost = QStringLiteral("lumeno.example");
        app.coffeePage = QUrl(QStringLiteral("https://lumeno.example/#coffee"));
        app.displayName = QStringLiteral("Lumeno Zivadari");
        app.versionString = QStringLiteral("1.4 (27)");
        app.copyright = QStringLiteral("© 2026 Vexo");
        app.smallIcon = [](bool) { return QPixmap(16, 16); };
    }
    ~SettingsRig() { qunsetenv("XDG_DATA_HOME"); }

    GeneralPage::Deps generalDeps()
    {
        return {preferences,
                *store,
                *syncSwitch,
                dialogs,
                workspace,
                scheduler,
                scheduler,
                sound,
                &loginItem,
                &hotKey,
                nullptr,
                globalShortcuts,
                QStringLiteral("lumeno-zivadari --search"),
                QStringLiteral("lumeno-zivadari --clipboard-history")};
    }
    // A Wayland desktop's shortcuts for the General page; none: X11's hot keys.
    GlobalShortcuts* globalShortcuts = nullptr;

    // The six pages, each made from only its own dependencies.
    std::vector<SettingsPage> pages()
    {
        std::vector<SettingsPage> list;
        list.push_back({SettingsSection::Snippets, [this] { return new LibraryView(*library); },
                        [this] { return new LibraryToolbar(*library); }});
        list.push_back({SettingsSection::General, [this] { return new GeneralPage(generalDeps(), general); }});
        list.push_back({SettingsSection::Expansion, [this] {
                            return new ExpansionSettings(
                                {preferences, *store, dialogs, accessibility, applications, general.showWelcome});
                        }});
        list.push_back(
            {SettingsSection::Animation, [this] { return new AnimationSettings(preferences, scheduler, &desktop); }});
        list.push_back(
            {SettingsSection::Clipboard, [this] {
                 return new ClipboardHistorySettings({preferences, hotKey, *clipboard.history, sound, nullptr});
             }});
        list.push_back({SettingsSection::About, [this] { return new SettingsAboutPage(app, about); }});
        return list;
    }

    // Runs what waits for a later turn of the event loop (the folder dialogs and their answers).
    void laterTurns() { scheduler.advance(0); }

    // A folder that exists, inside the rig's own directory.
    QString makeFolder(const QString& name)
    {
        const QString path = dir.file(name);
        QDir().mkpath(path);
        return path;
    }

    TempDir dir;
    ManualScheduler scheduler;
    Defaults defaults;
    Preferences preferences {defaults};
    FakeDialogs dialogs;
    std::unique_ptr<SnippetStore> store;
    std::unique_ptr<LibraryModel> library;
    SettingsSync sync {scheduler, scheduler};
    SettingsSync::ExistingSettingsChoice answer = SettingsSync::ExistingSettingsChoice::Cancel;
    int questions = 0;
    HistoryRig clipboard;
    FakeWorkspace workspace;
    FakeAccessibility accessibility;
    FakeApplicationCatalog applications;
    FakeDesktopSettings desktop;
    FakeSound sound;
    FakeLoginItem loginItem;
    FakeHotKeys hotKeys;
    SearchHotKey hotKey {hotKeys};
    std::unique_ptr<SyncSettingsSwitch> syncSwitch;
    GeneralPage::Ports general;
    SettingsAboutPage::Ports about;
    AppIdentity app;
    bool reviewSent = false;
    int welcomes = 0;
    int helps = 0;
    int reviews = 0;
    QStringList errors;
    QStringList openedPages;
    QList<QUrl> openedUrls;
};

} // namespace zv::test
