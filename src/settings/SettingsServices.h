#pragma once

#include <QPixmap>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace zv {

class Accessibility;
class ApplicationCatalog;
class ClipboardHistory;
class Clock;
class DesktopSettings;
class Dialogs;
class KeyboardLayout;
class LibraryModel;
class LoginItem;
class Preferences;
class Scheduler;
class SearchHotKey;
class SettingsSync;
class Sound;
class Workspace;
class SnippetStore;

// The shared objects the settings pages read and write; the composition root hands in its own.
struct SettingsServices
{
    Preferences& preferences;
    SnippetStore& store;
    LibraryModel& library;
    SettingsSync& sync;
    ClipboardHistory& history;
    Dialogs& dialogs;
    Workspace& workspace;
    Scheduler& scheduler;
    const Clock& clock;
    Sound& sound;
    // Without one the "Open at login" switch is off and disabled.
    LoginItem* loginItem = nullptr;
    // Without hot keys there is no shortcut to record.
    SearchHotKey* hotKey = nullptr;
    const KeyboardLayout* layout = nullptr;
    // The Expansion page's permission line and application list; without either the page is empty.
    const Accessibility* accessibility = nullptr;
    const ApplicationCatalog* applications = nullptr;
    // Where the Animation page reads Reduce Motion; without one it counts as off.
    const DesktopSettings* desktop = nullptr;
};

// What the settings window uses of the application shell and of the services above it: the shell's windows, the
// three service groups of the General page, and the application's identity for the footer and About.
struct SettingsShell
{
    std::function<void()> showWelcome;
    std::function<void()> showHelp;
    std::function<void()> showReview;
    // Tells the user that a change failed (the login item).
    std::function<void(const QString& error)> showError;
    std::function<bool()> reviewSent;
    // Calls `changed` whenever the review state may have changed, for as long as `context` lives.
    std::function<void(QObject* context, std::function<void()> changed)> watchReviewSent;
    std::function<QWidget*()> makeReviewSection;
    std::function<QWidget*()> makeUpdateSection;
    std::function<QWidget*()> makeInstallCountSection;
    // Opens one of the vendor's pages ("zivadari/", "whats-new", "support", "privacy") in the user's language.
    std::function<void(const QString& page)> openVendorPage;
    std::function<void(const QUrl&)> openUrl;
    QString siteHost;
    QUrl coffeePage;
    QString displayName;
    QString versionString;
    QString copyright;
    QPixmap icon;
    std::function<QPixmap(bool dark)> smallIcon;
};

} // namespace zv
