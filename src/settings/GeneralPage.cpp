#include "GeneralPage.h"

#include "FolderPathLabel.h"
#include "SegmentedPicker.h"
#include "SwitchBinding.h"
#include "SyncSettingsGroup.h"

#include "core/Scheduler.h"
#include "library/SnippetStore.h"
#include "panels/SearchHotKey.h"
#include "panels/ShortcutRecorder.h"
#include "platform/LoginItem.h"
#include "platform/Workspace.h"
#include "preferences/Preferences.h"
#include "uikit/Dialogs.h"
#include "uikit/UXButton.h"
#include "uikit/UXGroup.h"
#include "uikit/UXLabel.h"
#include "uikit/UXRow.h"
#include "uikit/UXToggleRow.h"
#include "uikit/UXTrailingRow.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

namespace zv {

namespace {

constexpr Preferences::Appearance appearances[] = {Preferences::Appearance::System, Preferences::Appearance::Light,
                                                   Preferences::Appearance::Dark};

int appearanceIndex(Preferences::Appearance appearance)
{
    return int(std::find(std::begin(appearances), std::end(appearances), appearance) - std::begin(appearances));
}

UXButton* button(const QString& title, const QString& name, QObject* context, std::function<void()> action)
{
    auto* b = new UXButton(title);
    b->setObjectName(name);
    QObject::connect(b, &QAbstractButton::clicked, context, [action = std::move(action)] {
        if (action)
            action();
    });
    return b;
}

} // namespace

GeneralPage::GeneralPage(Deps deps, Ports ports, QWidget* parent)
    : UXPage(parent)
    , m_deps(deps)
    , m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("generalPage"));
    addAppearanceGroup();
    add(new SyncSettingsGroup(m_deps.syncSwitch, m_deps.clock));
    addShortcutGroup();
    addFolderGroup();
    addLearningGroup();
    addServiceGroup(m_ports.makeReviewSection);
    addServiceGroup(m_ports.makeUpdateSection);
    addServiceGroup(m_ports.makeInstallCountSection);
}

void GeneralPage::addAppearanceGroup()
{
    UXGroup* group = addGroup();
    QStringList titles;
    for (Preferences::Appearance appearance : appearances)
        titles << Preferences::title(appearance);
    m_appearance = new SegmentedPicker(titles);
    m_appearance->setObjectName(QStringLiteral("appearancePicker"));
    Preferences& preferences = m_deps.preferences;
    m_appearance->setSelectedIndex(appearanceIndex(preferences.appearance()));
    connect(m_appearance, &SegmentedPicker::chosen, this,
            [&preferences](int index) { preferences.setAppearance(appearances[index]); });
    connect(&preferences, &Preferences::appearanceChanged, m_appearance,
            [this, &preferences] { m_appearance->setSelectedIndex(appearanceIndex(preferences.appearance())); });
    //: Settings › General: the row of the light, dark or automatic look
    const QString title = tr("Appearance");
    m_appearance->setAccessibleName(title);
    group->add(new UXRow(title, std::nullopt, m_appearance));

    //: Settings › General: the switch that starts the application when the user logs in
    m_login = group->add(new UXToggleRow(tr("Open at login")));
    m_login->setObjectName(QStringLiteral("loginRow"));
    LoginItem* item = m_deps.loginItem;
    m_login->toggle()->setEnabled(item != nullptr);
    m_loginBinding = new SwitchBinding(
        m_login->toggle(), [item] { return item && item->isEnabled(); }, [this](bool on) { launchAtLoginChanged(on); });
}

void GeneralPage::addShortcutGroup()
{
    SearchHotKey* hotKey = m_deps.hotKey;
    if (!hotKey)
        return;
    UXGroup* group = addGroup();
    m_recorder = new ShortcutRecorder(*hotKey, m_deps.sound, m_deps.layout);
    m_recorder->setObjectName(QStringLiteral("searchShortcutRecorder"));
    m_recorder->bind(&m_deps.preferences, &Preferences::searchShortcut, &Preferences::searchShortcutChanged,
                     &Preferences::setSearchShortcut);
    //: Settings › General: the row of the search panel's shortcut; also the tray menu's item without "…"
    group->add(new UXRow(tr("Search Zivadari"), std::nullopt, m_recorder));
    // A taken shortcut is said in words, as the welcome guide and the tray say it: an orange border alone is
    // easily missed, and a screen reader does not see it at all.
    m_shortcutTaken = group->addFooterText(QString());
    m_shortcutTaken->setObjectName(QStringLiteral("searchShortcutTaken"));
    //: Settings › General: under the search shortcut
    group->addFooterText(tr("Opens the search panel from any app. Return inserts the snippet, Esc closes."));
    m_desktopShortcut = group->addFooterText(QString());
    m_desktopShortcut->setObjectName(QStringLiteral("desktopShortcut"));
    m_desktopShortcut->setTextInteractionFlags(Qt::TextSelectableByMouse);
    connect(hotKey, &SearchHotKey::hasConflictChanged, this, &GeneralPage::showShortcutConflict);
    connect(&m_deps.preferences, &Preferences::searchShortcutChanged, this, &GeneralPage::showShortcutConflict);
    if (m_deps.globalShortcuts)
        connect(m_deps.globalShortcuts, &GlobalShortcuts::stateChanged, this, &GeneralPage::showDesktopShortcut);
    showShortcutConflict();
}

void GeneralPage::showDesktopShortcut()
{
    DesktopShortcut facts;
    if (m_deps.globalShortcuts) {
        facts.portal = m_deps.globalShortcuts->state();
        facts.bindings = m_deps.globalShortcuts->bindings();
    }
    facts.taken = m_deps.hotKey->hasConflict() && m_deps.preferences.searchShortcut();
    facts.searchCommand = m_deps.searchCommand;
    facts.clipboardCommand = m_deps.clipboardCommand;
    const QString text = desktopShortcutText(facts);
    m_desktopShortcut->setText(text);
    m_desktopShortcut->setVisible(!text.isEmpty());
}

QString GeneralPage::desktopShortcutText(const DesktopShortcut& facts)
{
    if (facts.searchCommand.isEmpty())
        return {};
    if (!facts.portal) {
        if (!facts.taken)
            return {};
        //: Settings › General: under a search shortcut that the window manager holds; the values are commands
        return tr("To keep this combination, bind it in the window manager's keyboard settings instead, to the first "
                  "of these commands; the second opens the clipboard history:\n%1\n%2")
            .arg(facts.searchCommand, facts.clipboardCommand);
    }
    const auto search = std::find_if(facts.bindings.begin(), facts.bindings.end(),
                                     [](const GlobalShortcuts::Binding& b) { return b.id == QLatin1String("search"); });
    switch (*facts.portal) {
    case GlobalShortcuts::State::Bound:
        if (search != facts.bindings.end() && !search->triggerDescription.isEmpty())
            //: Settings › General: the combination the desktop reports for the search panel, in its own words
            return tr("The desktop opens the search panel with %1; change it in the desktop's keyboard settings.")
                .arg(search->triggerDescription);
        if (search != facts.bindings.end())
            //: Settings › General: the desktop bound the search shortcut but did not say to which keys
            return tr("The desktop opens the search panel with the shortcut set in its keyboard settings.");
        //: Settings › General: the desktop's dialog left the search shortcut out; the value is a command
        return tr("The desktop did not bind the search shortcut. To open the search panel with a key, bind it to this "
                  "command in the desktop's keyboard settings:\n%1")
            .arg(facts.searchCommand);
    case GlobalShortcuts::State::Binding:
        //: Settings › General: while the desktop's shortcut dialog is open
        return tr("Waiting for the desktop to bind the shortcuts…");
    case GlobalShortcuts::State::Refused:
        //: Settings › General: the desktop's shortcut dialog was cancelled or failed; the values are commands
        return tr("The desktop did not bind the shortcuts. To open the panels with keys, bind them to these commands "
                  "in the desktop's keyboard settings, the first for the search panel, the second for the clipboard "
                  "history:\n%1\n%2")
            .arg(facts.searchCommand, facts.clipboardCommand);
    case GlobalShortcuts::State::Missing:
    case GlobalShortcuts::State::Idle:
        break;
    }
    //: Settings › General: on a desktop without global shortcuts for programs (sway, GNOME before 48); the values
    //: are commands
    return tr("This desktop does not let programs have shortcuts of their own. To open the panels with keys, bind "
              "them to these commands in the desktop's keyboard settings, the first for the search panel, the second "
              "for the clipboard history:\n%1\n%2")
        .arg(facts.searchCommand, facts.clipboardCommand);
}

void GeneralPage::showShortcutConflict()
{
    const bool taken = m_deps.hotKey->hasConflict();
    m_recorder->setHasConflict(taken);
    const std::optional<KeyShortcut> shortcut = m_deps.preferences.searchShortcut();
    m_shortcutTaken->setVisible(taken && shortcut);
    if (taken && shortcut)
        //: Settings › General: under the search shortcut while another program holds it; the value is the shortcut
        m_shortcutTaken->setText(tr("%1 is taken by another program, often the window manager. Record another "
                                    "shortcut.")
                                     .arg(shortcut->text(m_deps.layout)));
    showDesktopShortcut();
}

void GeneralPage::addFolderGroup()
{
    //: Settings › General: the group about where the snippets are kept; the same word as the section
    UXGroup* group = addGroup(QCoreApplication::translate(
        "SettingsSection", "Zivadari",
        "Settings: the section with the snippets, groups and editor, and the General group about where snippets are "
        "kept"));
    group->setObjectName(QStringLiteral("zivadariFolderGroup"));
    //: Settings › General › Zivadari: the switch for a folder other than the default one
    m_customFolder = group->add(new UXToggleRow(tr("Keep snippets in a folder of your choice")));
    m_customFolder->setObjectName(QStringLiteral("customFolderRow"));
    SnippetStore& store = m_deps.store;
    m_customFolderBinding = new SwitchBinding(
        m_customFolder->toggle(), [&store] { return store.usesCustomFolder(); },
        [this](bool on) { setUsesCustomFolder(on); });

    m_folderPath = new FolderPathLabel;
    m_folderPath->setObjectName(QStringLiteral("zivadariFolderPath"));
    auto* control = new UXTrailingRow(8);
    control->addControl(m_folderPath, Qt::AlignVCenter);
    //: Settings › General › Zivadari: chooses another folder for zivadari.json
    control->addControl(
        button(tr("Change…"), QStringLiteral("changeFolder"), this, [this] { chooseSnippetsFolder(); }));
    //: Settings › General › Zivadari: shows zivadari.json in the desktop's file manager
    control->addControl(button(tr("Show in File Manager"), QStringLiteral("showInFileManager"), this,
                               [this] { showSnippetsFileInFileManager(); }));
    //: Settings › General › Zivadari: the row of the chosen folder
    m_folderRow = group->add(new UXRow(tr("Folder"), std::nullopt, control));
    m_folderRow->setObjectName(QStringLiteral("zivadariFolderRow"));
    //: Settings › General › Zivadari: the footer
    group->addFooterText(
        tr("Put zivadari.json in a folder you keep in step, such as Nextcloud, Syncthing, Dropbox or a "
           "network share, to use the same snippets on your other computers, whatever system they run. No account "
           "needed."));
    connect(&store, &SnippetStore::folderChanged, this, &GeneralPage::showFolder);
    showFolder();
}

void GeneralPage::addLearningGroup()
{
    //: Settings › General: the group of the welcome guide and help
    UXGroup* group = addGroup(tr("Learning"));
    //: Settings › General › Learning: opens the welcome guide
    group->add(new UXRow(tr("Welcome Guide"), std::nullopt,
                         button(tr("Show"), QStringLiteral("showWelcome"), this, m_ports.showWelcome)));
    //: Help menu, Help window title and Settings › General › Learning
    group->add(new UXRow(tr("Zivadari Help"), std::nullopt,
                         //: Settings › General › Learning: opens the help window
                         button(tr("Open"), QStringLiteral("openHelp"), this, m_ports.showHelp)));
}

void GeneralPage::addServiceGroup(const std::function<QWidget*()>& make)
{
    if (!make)
        return;
    if (QWidget* group = make())
        addView(group);
}

void GeneralPage::showEvent(QShowEvent* event)
{
    UXPage::showEvent(event);
    refreshLaunchAtLogin();
}

void GeneralPage::refreshLaunchAtLogin()
{
    m_loginBinding->show();
}

void GeneralPage::launchAtLoginChanged(bool on)
{
    if (LoginItem* item = m_deps.loginItem)
        setLaunchAtLogin(*item, on, m_ports.showError);
}

void GeneralPage::setUsesCustomFolder(bool on)
{
    if (!on) {
        m_deps.store.changeFolder(std::nullopt);
        return;
    }
    // The dialog opens after the switch's own click has been handled; the switch shows off until a folder is taken.
    m_deps.scheduler.after(0, [guarded = QPointer<GeneralPage>(this)] {
        if (guarded)
            guarded->chooseSnippetsFolder();
    });
}

void GeneralPage::chooseSnippetsFolder()
{
    FolderRequest request;
    //: Settings › General › Zivadari: the folder dialog's window title
    request.title = tr("Choose a Folder for Zivadari");
    //: Settings › General › Zivadari: the button of the folder dialog
    request.prompt = tr("Use This Folder");
    //: Settings › General › Zivadari: the message of the folder dialog
    request.message = tr("Choose where to keep zivadari.json. A zivadari.json already there is merged with your "
                         "snippets.");
    if (const std::optional<QString> folder = m_deps.dialogs.chooseFolder(nullptr, request))
        m_deps.store.changeFolder(*folder);
}

void GeneralPage::showSnippetsFileInFileManager()
{
    m_deps.workspace.revealFile(m_deps.store.libraryPath());
}

void GeneralPage::showFolder()
{
    m_customFolderBinding->show();
    m_folderRow->setVisible(m_deps.store.usesCustomFolder());
    m_folderPath->setPath(m_deps.store.folder());
}

} // namespace zv
