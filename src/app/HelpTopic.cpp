#include "HelpTopic.h"

namespace zv {

namespace {

QStringList startParagraphs(const QString& prefix)
{
    QStringList paragraphs {
        HelpTopics::tr(
            "Type an abbreviation in any app, and Lumeno Zivadari replaces it with the snippet's text right away. No "
            "extra key is needed."),
        HelpTopics::tr(
            "Try the examples: type %1thx, %1sig or %1date in a mail or a note. Change them or make your own in "
            "Settings › Zivadari: click the braces icon in the tray, then Open Zivadari.",
            "Help, Getting Started; the value is the abbreviation prefix")
            .arg(prefix),
    };
    if (prefix.isEmpty())
        paragraphs << HelpTopics::tr(
            "A character at the start of every abbreviation, like ; or ., keeps them from being typed "
            "by accident. Choose one in Settings › Expansion.");
    else
        paragraphs << HelpTopics::tr(
                          "Abbreviations start with %1 so they are never typed by accident. You can choose another "
                          "character in Settings › Expansion.",
                          "Help, Getting Started; the value is the abbreviation prefix")
                          .arg(prefix);
    return paragraphs;
}

} // namespace

QString HelpTopics::rawValue(HelpTopic topic)
{
    switch (topic) {
    case HelpTopic::Start:
        return QStringLiteral("start");
    case HelpTopic::Search:
        return QStringLiteral("search");
    case HelpTopic::Placeholders:
        return QStringLiteral("placeholders");
    case HelpTopic::Library:
        return QStringLiteral("library");
    case HelpTopic::Sharing:
        return QStringLiteral("sharing");
    case HelpTopic::Privacy:
        return QStringLiteral("privacy");
    case HelpTopic::Troubleshooting:
        return QStringLiteral("troubleshooting");
    }
    return {};
}

std::optional<HelpTopic> HelpTopics::fromRawValue(const QString& raw)
{
    for (HelpTopic topic : all)
        if (rawValue(topic) == raw)
            return topic;
    return std::nullopt;
}

QString HelpTopics::title(HelpTopic topic)
{
    switch (topic) {
    case HelpTopic::Start:
        return tr("Getting Started", "Help topic");
    case HelpTopic::Search:
        return tr("Search and Insert", "Help topic");
    case HelpTopic::Placeholders:
        return tr("Placeholders", "Help topic");
    case HelpTopic::Library:
        return tr("Zivadari and Groups", "Help topic");
    case HelpTopic::Sharing:
        return tr("Import, Export and Sharing", "Help topic");
    case HelpTopic::Privacy:
        return tr("Privacy", "Help topic");
    case HelpTopic::Troubleshooting:
        return tr("When Nothing Expands", "Help topic");
    }
    return {};
}

QString HelpTopics::symbol(HelpTopic topic)
{
    switch (topic) {
    case HelpTopic::Start:
        return QStringLiteral("sparkles");
    case HelpTopic::Search:
        return QStringLiteral("magnifyingglass");
    case HelpTopic::Placeholders:
        return QStringLiteral("calendar");
    case HelpTopic::Library:
        return QStringLiteral("folder");
    case HelpTopic::Sharing:
        return QStringLiteral("square.and.arrow.up");
    case HelpTopic::Privacy:
        return QStringLiteral("lock.shield");
    case HelpTopic::Troubleshooting:
        return QStringLiteral("wrench.and.screwdriver");
    }
    return {};
}

QString HelpTopics::searchParagraph(const QString& shortcut)
{
    if (shortcut.isEmpty())
        //: Help › Search, while no search shortcut is set
        return tr("Choose a shortcut in Settings › General, then press it in any app. Type a few letters of the name, "
                  "the abbreviation or the text, then press Return to insert the snippet. Esc closes the panel.");
    //: Help › Search; the value is the search shortcut as set, such as Alt+Space
    return tr("Press %1 in any app. Type a few letters of the name, the abbreviation or the text, then press Return "
              "to insert the snippet. Esc closes the panel.")
        .arg(shortcut);
}

// The texts name this system's own places: the computer, Alt for the Option key, the system settings.
QStringList HelpTopics::paragraphs(HelpTopic topic, const QString& prefix, const QString& searchShortcut,
                                   const QStringList& panelCommands)
{
    switch (topic) {
    case HelpTopic::Start:
        return startParagraphs(prefix);
    case HelpTopic::Search: {
        QStringList search {
            searchParagraph(searchShortcut),
            tr("The search panel also works where abbreviations don't expand, for example in excluded apps."),
        };
        if (panelCommands.size() == 2)
            //: Help › Search; the values are the commands that open the search and the clipboard history panels
            search << tr("Where the shortcut does not reach Zivadari (a Wayland desktop that gives programs no "
                         "shortcuts of their own, such as sway or GNOME before version 48, or a window manager that "
                         "holds the combination), bind keys to these commands in the desktop's keyboard settings, the "
                         "first for the search panel, the second for the clipboard history:\n%1\n%2")
                          .arg(panelCommands[0], panelCommands[1]);
        return search;
    }
    case HelpTopic::Placeholders:
        return {
            tr("Placeholders are filled in when a snippet is inserted. Add them with the Insert menu above the text."),
            tr("{date} and {time} insert today's date and the time in your computer's format. The other date formats "
               "insert, for example, 2026-11-07, 07.11.2026 or 7 November 2026."),
            tr("{clipboard} inserts the text on the clipboard. {cursor} is where the text cursor ends up after the "
               "snippet is inserted."),
        };
    case HelpTopic::Library:
        return {
            tr("Settings › Zivadari lists all snippets, with your groups beside them. Drag snippets onto a group to "
               "move them. Deleting a group also deletes the snippets in it."),
            tr("Each abbreviation can be used only once. It needs 2 to 32 characters, without spaces. A snippet "
               "without an abbreviation is found only with search."),
        };
    case HelpTopic::Sharing:
        return {
            tr("File › Export Zivadari saves all snippets in one file, which opens in every edition of Lumeno "
               "Zivadari. File › Import Zivadari reads it, or a CSV file with abbreviation, name and text from another "
               "text expander."),
            tr("To use the same snippets on several computers, choose a folder you keep in step, such as Nextcloud, "
               "Syncthing, Dropbox or a network share, in Settings › General. Changes made on one computer show up on "
               "the others. No account is needed."),
        };
    case HelpTopic::Privacy:
        return {
            tr("To find abbreviations, Lumeno Zivadari has to see what you type. It keeps only the last few "
               "characters in memory, compares them with your abbreviations and forgets them. Nothing you type is "
               "stored, logged or sent anywhere."),
            tr("Nothing expands in password fields, in Lumeno Zivadari itself, or in apps you exclude in Settings › "
               "Expansion. Password fields of Chromium-based browsers and apps (Electron apps among them) and of web "
               "pages shown by Qt apps cannot be told apart from other fields: exclude such an app in Settings › "
               "Expansion if you type passwords in it."),
            tr("Your snippets stay on your computer, or in the folder you chose. The only connections are the daily "
               "update check and the anonymous installation count, which you can turn off in Settings › General."),
        };
    case HelpTopic::Troubleshooting:
        return {
            tr("Check that Expansion is on in Settings and that it isn't paused in the tray menu, and that the app "
               "you type in isn't excluded in Settings › Expansion. Settings › Expansion also says whether "
               "abbreviations expand now, and if not, why; under Recent Expansions it lists what became of the last "
               "abbreviations you typed, app by app: expanded, or not and why (paused, an excluded app, a password "
               "field, a click that came first). It keeps only the app and the abbreviation, never what you type."),
            tr("In an X11 session Lumeno Zivadari reads the keys itself. Where it cannot, on an X server without its "
               "RECORD and XTEST extensions (as some remote desktops and virtual displays run), the tray menu offers "
               "\"Allow Accessibility to Expand…\". A Wayland session has no such permission (see below)."),
            tr("In a Wayland session abbreviations expand through IBus, the input method framework: choose "
               "\"Lumeno Zivadari\" with your keyboard layout, for example \"Lumeno Zivadari (English, US)\", as the "
               "input source. IBus reads its components only from /usr/share/ibus/component (and the folders in "
               "IBUS_COMPONENT_PATH): the Debian package installs the program's there. After \"make install\" to "
               "your home folder, also run \"sudo make install-ibus-component\" in the source folder. Then run "
               "\"ibus write-cache; ibus restart\" so that IBus lists it."),
            tr("GNOME: the welcome guide can add the input source for you. Or open Settings › Keyboard, click "
               "\"Add Input Source…\" and search for Lumeno Zivadari. Then choose it in the keyboard menu of the "
               "top bar, or press Super+Space."),
            tr("KDE Plasma: in System Settings › Keyboard › Virtual Keyboard, choose \"IBus Wayland\". Then choose "
               "Lumeno Zivadari in the IBus menu of the system tray. If an application still does not expand, start "
               "it with GTK_IM_MODULE=ibus (GTK) or QT_IM_MODULE=ibus (Qt), and set IBUS_ENABLE_SYNC_MODE=1 so that "
               "fast typing keeps its order."),
            tr("Sway and other wlroots compositors: where IBus does not run, Lumeno Zivadari becomes the "
               "compositor's input method by itself, for the applications that use it: GTK 3 applications do, GTK 4 "
               "applications when started with GTK_IM_MODULE=wayland (IBus's GTK 4 module takes them otherwise), and "
               "Qt 6.4 applications (Debian 12's) do not. Only one input method runs at a time: quit another one "
               "(Fcitx, a virtual keyboard) and restart Lumeno Zivadari. To use IBus instead, set "
               "GTK_IM_MODULE=ibus, QT_IM_MODULE=ibus and IBUS_ENABLE_SYNC_MODE=1 in the environment sway starts "
               "with (the last one keeps fast typing in order), start IBus with the session (\"exec ibus-daemon "
               "-drx\" in sway's configuration file), and choose the input source with \"ibus engine "
               "lumeno-zivadari:us\" (your layout after the colon)."),
            tr("In a Wayland session the search and clipboard history panels open in the middle of the screen and "
               "no effect is drawn over the text, because the desktop decides itself where windows go. Excluded "
               "apps are recognised on sway and other wlroots compositors; GNOME and KDE Plasma do not tell other "
               "programs which window has the keyboard, so there an exclusion holds only for apps that run as X11 "
               "windows. Where no tray shows the icon, open Lumeno Zivadari from the application menu: it shows "
               "its settings window."),
            tr("Nothing expands in password fields. Some apps ignore keys typed by other programs, and some keep "
               "what you type to themselves; use the search panel there instead."),
        };
    }
    return {};
}

} // namespace zv
