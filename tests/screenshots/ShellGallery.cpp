// The shell's windows as the user sees them: About, Help on each topic, the welcome guide's three faces and the
// tray menu.
#include "Gallery.h"

#include "app/AboutView.h"
#include "app/HelpView.h"
#include "app/StatusItemController.h"
#include "app/StatusMenu.h"
#include "app/WelcomeView.h"
#include "core/Defaults.h"
#include "core/QtScheduler.h"
#include "expansion/Expander.h"
#include "platform/Accessibility.h"
#include "preferences/Preferences.h"
#include "uikit/UXWindow.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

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

// The services the pictured windows read, alive for the whole run.
struct Services
{
    Defaults defaults;
    Preferences preferences {defaults};
    QtScheduler scheduler;
    PictureAccessibility notTrusted {false};
    PictureAccessibility trusted {true};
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

QWidget* welcome(bool trusted, bool requested)
{
    Services& s = services();
    auto* view =
        new WelcomeView({trusted ? s.trusted : s.notTrusted, s.preferences, nullptr, nullptr, s.scheduler}, {});
    if (requested)
        view->findChild<QAbstractButton*>(QStringLiteral("welcomeContinue"))->click();
    return window(view, QStringLiteral("Welcome to Zivadari"));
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

std::vector<Entry> helpEntries()
{
    std::vector<Entry> entries;
    for (HelpTopic topic : HelpTopics::all)
        entries.push_back(
            {QStringLiteral("help-") + HelpTopics::rawValue(topic), {760, 600}, [topic] { return help(topic); }});
    return entries;
}

QWidget* makeStatusMenu()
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
    auto* menu = new QMenu;
    StatusItemController::fill(
        *menu, StatusMenu::items(state), [](StatusMenuAction) {}, nullptr);
    return menu;
}

} // namespace zv::gallery
