// The shell's windows as the user sees them: About, Help on each topic, the welcome guide's three faces and the
// tray menu.
#include "Gallery.h"

#include "app/AboutView.h"
#include "app/HelpView.h"
#include "app/InputSourceSetup.h"
#include "app/StatusItemController.h"
#include "app/StatusMenu.h"
#include "app/WelcomeView.h"
#include "core/Defaults.h"
#include "core/QtScheduler.h"
#include "expansion/Expander.h"
#include "library/SnippetImportExport.h"
#include "platform/Accessibility.h"
#include "preferences/Preferences.h"
#include "support/FakeGlobalShortcuts.h"
#include "support/FakeInputMethodEngine.h"
#include "support/FakeInputSources.h"
#include "support/FakeLoginItem.h"
#include "uikit/UXAlert.h"
#include "uikit/UXWindow.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace zv::gallery {

namespace {

class PictureAccessibility final : public Accessibility
{
public:
    explicit PictureAccessibility(bool trusted)
        : m_trusted(trusted)
    { }
    bool isTrusted() const override { return m_trusted; }
    bool isSecureInput() const override { return false; }

private:
    bool m_trusted;
};

// A Wayland session's engine and GNOME's input sources behind one welcome guide.
struct WaylandDemo
{
    test::FakeInputMethodEngine engine;
    test::FakeInputSources sources;
    std::unique_ptr<InputSourceSetup> setup;
    // A desktop without a global shortcuts portal (sway, GNOME before 48).
    test::FakeGlobalShortcuts noPortal;
};

// The services the pictured windows read, alive for the whole run.
struct Services
{
    Defaults defaults;
    Preferences preferences {defaults};
    QtScheduler scheduler;
    PictureAccessibility notTrusted {false};
    PictureAccessibility trusted {true};
    // "Open at login" of a program started where it was built.
    test::FakeLoginItem buildTree = [] {
        test::FakeLoginItem item;
        item.enabled = true;
        item.buildTree = true;
        return item;
    }();
    // Kept for the life of the gallery, as the windows are.
    std::vector<std::unique_ptr<WaylandDemo>> wayland;
};

Services& services()
{
    static Services* shared = new Services;
    return *shared;
}

QWidget* window(QWidget* content, const QString& title)
{
    auto* window = new UXWindow;
    window->setWindowTitle(title);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return window;
}

QWidget* welcome(bool trusted, bool requested, QStringList peers = {}, LoginItem* loginItem = nullptr)
{
    Services& s = services();
    auto* view = new WelcomeView({trusted ? s.trusted : s.notTrusted, s.preferences, nullptr, loginItem, s.scheduler,
                                  nullptr, nullptr, std::move(peers)},
                                 {});
    if (requested)
        view->findChild<QAbstractButton*>(QStringLiteral("welcomeContinue"))->click();
    return window(view, QStringLiteral("Welcome to Zivadari"));
}

// A Wayland session on `desktop`: the engine runs, chosen or not; GNOME's list has the user's layout, and the
// engine's entry after it once added.
QWidget* welcomeOnWayland(InputSourceSetup::Desktop desktop, bool added, bool chosen, bool listed = true,
                          bool shortcutPortal = true)
{
    Services& s = services();
    auto& demo = *s.wayland.emplace_back(std::make_unique<WaylandDemo>());
    demo.engine.start([](const InputMethodEvent&) { return false; });
    demo.engine.chosen = chosen;
    demo.engine.listed = listed;
    demo.sources.list = {{QStringLiteral("xkb"), QStringLiteral("us")}};
    if (added)
        demo.sources.list.append({QStringLiteral("ibus"), QStringLiteral("lumeno-zivadari:us")});
    demo.setup = std::make_unique<InputSourceSetup>(&demo.engine, &demo.sources, desktop);
    WelcomeView::Deps deps {s.notTrusted, s.preferences, nullptr, nullptr, s.scheduler};
    deps.inputSource = demo.setup.get();
    if (!shortcutPortal) {
        demo.noPortal.answer(GlobalShortcuts::State::Missing);
        deps.globalShortcuts = &demo.noPortal;
        deps.searchCommand = QStringLiteral("lumeno-zivadari --search");
    }
    return window(new WelcomeView(deps, {}), QStringLiteral("Welcome to Zivadari"));
}

QWidget* help(HelpTopic topic)
{
    auto* view = new HelpView([] { return services().preferences.prefix(); });
    // Chosen in the list of topics, as a click there does.
    auto* topics = view->findChild<QListWidget*>(QStringLiteral("helpTopics"));
    for (int i = 0; i < topics->count(); ++i)
        if (topics->item(i)->data(Qt::UserRole).toString() == HelpTopics::rawValue(topic))
            topics->setCurrentRow(i);
    return window(view, QStringLiteral("Zivadari Help"));
}

} // namespace

QWidget* makeAbout()
{
    return window(new AboutView({}), QStringLiteral("About Zivadari"));
}

QWidget* makeWelcomeContinue()
{
    return welcome(false, false);
}

QWidget* makeWelcomeOpenSettings()
{
    return welcome(false, true);
}

QWidget* makeWelcomeGranted()
{
    return welcome(true, false);
}

QWidget* makeWelcomeFromBuildTree()
{
    return welcome(true, false, {}, &services().buildTree);
}

QWidget* makeWelcomeGnomeAdd()
{
    return welcomeOnWayland(InputSourceSetup::Desktop::Gnome, false, false);
}

QWidget* makeWelcomeGnomeChoose()
{
    return welcomeOnWayland(InputSourceSetup::Desktop::Gnome, true, false);
}

QWidget* makeWelcomeNotInstalled()
{
    return welcomeOnWayland(InputSourceSetup::Desktop::Gnome, false, false, false);
}

QWidget* makeWelcomeKde()
{
    return welcomeOnWayland(InputSourceSetup::Desktop::Kde, false, false);
}

QWidget* makeWelcomeSway()
{
    return welcomeOnWayland(InputSourceSetup::Desktop::Other, false, false, true, false);
}

QWidget* makeWelcomeInputSourceChosen()
{
    return welcomeOnWayland(InputSourceSetup::Desktop::Gnome, true, true);
}

QWidget* makeWelcomeImport()
{
    return welcome(false, false, {QStringLiteral("AutoKey"), QStringLiteral("espanso")});
}

QWidget* makePeerImportResult()
{
    const ImportReport report =
        SnippetImportExport::report(ImportResult {8, 1, {QStringLiteral(":hi")}},
                                    {{QStringLiteral(":thx"), QStringLiteral("whole-word option")},
                                     {QStringLiteral(":ip"), QStringLiteral("shell command")},
                                     {QStringLiteral(":letter"), QStringLiteral("form")},
                                     {QStringLiteral("Greet"), QStringLiteral("script")}});
    return new UXAlert(report.message, report.informativeText);
}

std::vector<Entry> helpEntries()
{
    std::vector<Entry> entries;
    for (HelpTopic topic : HelpTopics::all)
        entries.push_back(
            {QStringLiteral("help-") + HelpTopics::rawValue(topic), {760, 600}, [topic] { return help(topic); }});
    return entries;
}

namespace {

QWidget* statusMenu(bool shortcutsReachUs)
{
    StatusMenuState state;
    state.now = Date::fromSeconds(1'800'000'000);
    state.pausedUntil = state.now.plus(3600);
    state.searchShortcut = Preferences::defaultSearchShortcut;
    state.clipboardHistoryEnabled = true;
    state.clipboardShortcut = Preferences::defaultClipboardShortcut;
    state.hasHistory = true;
    state.updateVersion = QStringLiteral("1.2");
    state.displayName = QStringLiteral("Lumeno Zivadari");
    state.searchShortcutUnreachable = !shortcutsReachUs;
    state.clipboardShortcutUnreachable = !shortcutsReachUs;
    auto* menu = new QMenu;
    StatusItemController::fill(
        *menu, StatusMenu::items(state), [](StatusMenuAction) {}, nullptr);
    return menu;
}

} // namespace

QWidget* makeStatusMenu()
{
    return statusMenu(true);
}

QWidget* makeStatusMenuWithoutShortcuts()
{
    return statusMenu(false);
}

} // namespace zv::gallery
