#include "AppMenus.h"

#include "AppInfo.h"
#include "WebPage.h"

#include "uikit/UXKit.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QShortcut>
#include <QWidget>

namespace zv {

namespace {

// A row without an action (one of the menus' own optional ones, a panel's without global hot keys) does nothing.
QAction* addItem(QMenu& menu, const QString& title, const std::function<void()>& action, const QKeySequence& key = {})
{
    QAction* item = menu.addAction(title);
    if (!key.isEmpty())
        item->setShortcut(key);
    QObject::connect(item, &QAction::triggered, &menu, [action] {
        if (action)
            action();
    });
    return item;
}

} // namespace

AppMenus::AppMenus(const ShellPorts& ports, Ports actions, QObject* parent)
    : QObject(parent)
    , m_ports(ports)
    , m_actions(std::move(actions))
{ }

void AppMenus::install(QMenuBar& bar)
{
    //: Menu bar; the letter after & opens the menu with Alt
    addMenu(bar, tr("&File"), QStringLiteral("fileMenu"), &AppMenus::fillFileMenu);
    //: Menu bar; the letter after & opens the menu with Alt
    addMenu(bar, tr("&Edit"), QStringLiteral("editMenu"), &AppMenus::fillEditMenu);
    QMenu* format = bar.addMenu(
        //: Menu bar, formatting of the snippet text; the letter after & opens the menu with Alt
        tr("F&ormat"));
    format->setObjectName(QStringLiteral("formatMenu"));
    fillFormatMenu(*format);
    //: Menu bar; the letter after & opens the menu with Alt
    addMenu(bar, tr("&Help"), QStringLiteral("helpMenu"), &AppMenus::fillHelpMenu);
    // F10 opens the first menu, as in GTK and KDE programs: the menus without a mouse or the Alt letters.
    auto* openBar = new QShortcut(QKeySequence(Qt::Key_F10), &bar);
    openBar->setObjectName(QStringLiteral("openMenuBar"));
    connect(openBar, &QShortcut::activated, &bar, [&bar] {
        if (!bar.actions().isEmpty())
            bar.setActiveAction(bar.actions().first());
    });
}

QMenu* AppMenus::addMenu(QMenuBar& bar, const QString& title, const QString& name, void (AppMenus::*fill)(QMenu&))
{
    QMenu* menu = bar.addMenu(title);
    menu->setObjectName(name);
    (this->*fill)(*menu);
    // Filled again on each opening: the update and review rows follow their services.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, fill] {
        menu->clear();
        (this->*fill)(*menu);
    });
    return menu;
}

void AppMenus::fillFileMenu(QMenu& menu)
{
    //: File menu
    addItem(
        menu, tr("New Snippet"),
        [this] {
            m_ports.showLibrary();
            m_ports.newSnippet();
        },
        QKeySequence(Qt::CTRL | Qt::Key_N));
    //: File menu
    addItem(
        menu, tr("New Group"),
        [this] {
            m_ports.showLibrary();
            m_ports.newGroup();
        },
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    menu.addSeparator();
    //: File menu, About window and search panel; no ellipsis here
    addItem(menu, tr("Open Zivadari"), m_ports.showLibrary, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    //: File menu and tray menu
    addItem(menu, tr("Search Zivadari…"), m_ports.showSearchPanel);
    //: File menu and tray menu
    addItem(menu, tr("Clipboard History…"), m_ports.showClipboardPanel);
    menu.addSeparator();
    //: File menu
    addItem(menu, tr("Import Zivadari…"), m_ports.importSnippets, importKey());
    //: File menu; exports the whole library
    addItem(menu, tr("Export Zivadari…"), m_ports.exportSnippets, exportKey());
    menu.addSeparator();
    //: File menu, the last row; the value is the application's name
    addItem(menu, tr("Quit %1").arg(appDisplayName()), m_actions.quit, QKeySequence(Qt::CTRL | Qt::Key_Q));
}

QKeySequence AppMenus::importKey()
{
    // Ctrl+I is Italic in the Format menu, Ctrl+E nothing yet: the Shift forms, as drawing programs have them.
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I);
}

QKeySequence AppMenus::exportKey()
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E);
}

void AppMenus::fillEditMenu(QMenu& menu)
{
    //: Edit menu; opens the settings window
    addItem(
        menu, tr("Preferences…"), [this] { m_ports.showSettings(std::nullopt); },
        QKeySequence(Qt::CTRL | Qt::Key_Comma));
}

void AppMenus::fillFormatMenu(QMenu& menu)
{
    struct Row
    {
        const char* title;
        FormatAction action;
    };
    const Row rows[] = {
        {QT_TR_NOOP("Bold"), &FormatTarget::toggleBold},
        {QT_TR_NOOP("Italic"), &FormatTarget::toggleItalic},
        {QT_TR_NOOP("Underline"), &FormatTarget::toggleUnderline},
        {nullptr, nullptr},
        {QT_TR_NOOP("Link…"), &FormatTarget::showLinkSheet},
        {QT_TR_NOOP("Remove Link"), &FormatTarget::removeLink},
        {nullptr, nullptr},
        {QT_TR_NOOP("Bulleted List"), &FormatTarget::toggleBulletedList},
        {QT_TR_NOOP("Numbered List"), &FormatTarget::toggleNumberedList},
        {nullptr, nullptr},
        {QT_TR_NOOP("Insert Picture…"), &FormatTarget::choosePicture},
        {nullptr, nullptr},
        {QT_TR_NOOP("Plain Text"), &FormatTarget::confirmPlainText},
    };
    for (const Row& row : rows) {
        if (!row.title) {
            menu.addSeparator();
            continue;
        }
        // Never disabled: without a snippet editor in focus the row does nothing.
        addItem(
            menu, tr(row.title), [action = row.action] { sendToFocus(action); }, FormatTarget::keyFor(row.action));
    }
}

void AppMenus::fillHelpMenu(QMenu& menu)
{
    addUpdateItem(menu);
    //: Help menu
    addItem(menu, tr("Zivadari Help"), m_actions.showHelp, QKeySequence(Qt::Key_F1));
    //: Help menu; the value is the vendor site's host name
    addItem(menu, tr("%1 Help").arg(siteRoot().host()), [] { UXKit::openUrl(webPageUrl(WebPage::Help)); });
    //: Help menu
    addItem(menu, tr("Welcome Guide"), m_actions.showWelcome);
    menu.addSeparator();
    //: Help menu and tray menu
    addItem(menu, tr("Check for Updates…"), m_ports.checkForUpdates)->setEnabled(!m_ports.isCheckingForUpdates());
    addReviewItem(menu);
    addSuggestItem(menu);
    //: Help menu; writes a mail to the support mailbox
    addItem(menu, tr("Contact Support"), [] {
        if (const QUrl mail = supportMailUrl(); !mail.isEmpty())
            UXKit::openUrl(mail);
    });
    menu.addSeparator();
    //: Help menu, the last row, and tray menu
    addItem(menu, tr("About Zivadari"), m_actions.showAbout);
}

void AppMenus::addUpdateItem(QMenu& menu)
{
    const std::optional<QString> version = m_ports.availableUpdateVersion();
    if (!version)
        return;
    //: Help menu and tray menu, while a newer version is announced
    addItem(menu, tr("Update Available: Zivadari %1…").arg(*version), [this] {
        if (m_ports.availableUpdateVersion())
            m_ports.showUpdateAlert();
    });
}

void AppMenus::addReviewItem(QMenu& menu)
{
    if (m_ports.reviewSent()) {
        //: Help menu, once this installation's review was sent
        menu.addAction(tr("Review Sent"))->setEnabled(false);
        return;
    }
    //: Help menu
    addItem(menu, tr("Write a Review…"), m_actions.showReview);
}

void AppMenus::addSuggestItem(QMenu& menu)
{
    //: Help menu and tray menu
    addItem(menu, tr("Suggest a Feature…"), m_ports.openIdeasPage);
}

bool AppMenus::sendToFocus(FormatAction action)
{
    FormatTarget* target = FormatTarget::focused();
    if (!target)
        return false;
    (target->*action)();
    return true;
}

} // namespace zv
