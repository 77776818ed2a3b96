#pragma once

#include "../clipboard/HistoryRig.h"
#include "editor/LibraryModel.h"
#include "library/SnippetStore.h"
#include "preferences/Preferences.h"
#include "preferences/SettingsSync.h"
#include "preferences/SyncedSettings.h"
#include "panels/SearchHotKey.h"
#include "settings/SettingsServices.h"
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

namespace zv::test {

// The settings window's services wired to doubles as the composition root wires the real ones: the store on the
// default folder under a private XDG_DATA_HOME, the settings sync started, dialogs answered from a script.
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
        shell.showWelcome = [this] { ++welcomes; };
        shell.showHelp = [this] { ++helps; };
        shell.showReview = [this] { ++reviews; };
        shell.showError = [this](const QString& error) { errors << error; };
        shell.reviewSent = [this] { return reviewSent; };
        shell.openVendorPage = [this](const QString& page) { openedPages << page; };
        shell.openUrl = [this](const QUrl& url) { openedUrls << url; };
        shell.siteHost = QStringLiteral("lumeno.example");
        shell.coffeePage = QUrl(QStringLiteral("https://lumeno.example/#coffee"));
        shell.displayName = QStringLiteral("Lumeno Zivadari");
        shell.versionString = QStringLiteral("1.4 (27)");
        shell.copyright = QStringLiteral("© 2026 Vexo");
        shell.smallIcon = [](bool) { return QPixmap(16, 16); };
    }
    ~SettingsRig() { qunsetenv("XDG_DATA_HOME"); }

    SettingsServices services()
    {
        SettingsServices s {preferences, *store,    *library,  sync,      *clipboard.history,
                            dialogs,     workspace, scheduler, scheduler, sound,
                            &loginItem,  &hotKey,   nullptr};
        s.accessibility = &accessibility;
        s.applications = &applications;
        s.desktop = &desktop;
        return s;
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
    SettingsShell shell;
    bool reviewSent = false;
    int welcomes = 0;
    int helps = 0;
    int reviews = 0;
    QStringList errors;
    QStringList openedPages;
    QList<QUrl> openedUrls;
};

} // namespace zv::test
