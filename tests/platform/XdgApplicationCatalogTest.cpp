#include "platform/xdg/XdgApplicationCatalog.h"
#include "platform/xdg/DesktopEntry.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>

using namespace zv;

namespace {

QString entryText(const QString& keys)
{
    return QStringLiteral("[Desktop Entry]\nType=Application\n") + keys;
}

void writeFile(const QString& folder, const QString& relativePath, const QString& text)
{
    const QString path = QDir(folder).filePath(relativePath);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

void writeEntry(const QString& folder, const QString& relativePath, const QString& keys)
{
    writeFile(folder, relativePath, entryText(keys));
}

} // namespace

// The identifier must be what the workspace reports as the class of the application's windows, or an excluded
// application keeps expanding.
TEST(XdgApplicationCatalog, WindowClassIsTheNamedClassOrTheProgram)
{
    struct Case
    {
        const char* name;
        QString keys;
        QString windowClass;
    } cases[] = {
        {"program with field code", QStringLiteral("Exec=mousepad %U\n"), QStringLiteral("mousepad")},
        // Its windows are ("featherpad", "FeatherPad"): no capitalising guesses the class.
        {"path of the program", QStringLiteral("Exec=/usr/bin/featherpad\n"), QStringLiteral("featherpad")},
        {"a program with dashes", QStringLiteral("Exec=gnome-text-editor %U\n"), QStringLiteral("gnome-text-editor")},
        {"named class wins", QStringLiteral("Exec=chromium %U\nStartupWMClass=chromium-browser\n"),
         QStringLiteral("chromium-browser")},
        {"quoted program with a blank", QStringLiteral("Exec=\"/opt/my app/tool\" --x\n"), QStringLiteral("tool")},
        {"env settings skipped", QStringLiteral("Exec=env GDK_BACKEND=x11 LANG=C gedit %F\n"), QStringLiteral("gedit")},
        {"no Exec", QStringLiteral("Name=X\n"), QString()},
        // A Flatpak's entry starts the flatpak program; its windows announce the Flatpak id.
        {"Flatpak",
         QStringLiteral("Exec=/usr/bin/flatpak run --branch=stable --command=notes org.example.Notes\n"
                        "X-Flatpak=org.example.Notes\n"),
         QStringLiteral("org.example.Notes")},
        {"Flatpak naming its class",
         QStringLiteral("Exec=/usr/bin/flatpak run org.example.Chat\nX-Flatpak=org.example.Chat\n"
                        "StartupWMClass=chat\n"),
         QStringLiteral("chat")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XdgApplicationCatalog::windowClass(DesktopEntry::parse(entryText(c.keys))), c.windowClass);
    }
}

// Two Flatpaks are two applications in the list: each under its own Flatpak id, not both under "Flatpak".
TEST(XdgApplicationCatalog, ListsEachFlatpakUnderItsOwnId)
{
    test::TempDir exports;
    for (const QString& id : {QStringLiteral("org.example.Notes"), QStringLiteral("org.example.Paint")})
        writeEntry(exports.path(), id + QStringLiteral(".desktop"),
                   QStringLiteral("Name=%1\nExec=/usr/bin/flatpak run %1\nX-Flatpak=%1\n").arg(id));
    const XdgApplicationCatalog catalog({exports.path()}, QString());
    QStringList identifiers;
    for (const InstalledApplication& app : catalog.applications())
        identifiers.append(app.identifier);
    identifiers.sort();
    EXPECT_EQ(identifiers, (QStringList {QStringLiteral("org.example.Notes"), QStringLiteral("org.example.Paint")}));
}

TEST(XdgApplicationCatalog, NameInTheUsersLanguageWithEscapesRead)
{
    const DesktopEntry entry = DesktopEntry::parse(
        entryText(QStringLiteral("Name=Text\\sEditor\nName[de]=Texteditor\nName[pt_BR]=Editor de texto\nName[fr]=\n")));
    struct Case
    {
        QString language;
        QString name;
    } cases[] = {
        {QStringLiteral("de_CH"), QStringLiteral("Texteditor")},
        {QStringLiteral("pt_BR"), QStringLiteral("Editor de texto")},
        {QStringLiteral("de_DE.UTF-8"), QStringLiteral("Texteditor")},
        {QStringLiteral("fr_FR"), QStringLiteral("Text Editor")}, // an empty translation is none
        {QStringLiteral("C"), QStringLiteral("Text Editor")},
        {QString(), QStringLiteral("Text Editor")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        EXPECT_EQ(XdgApplicationCatalog::localized(entry, QStringLiteral("Name"), c.language), c.name);
    }
}

TEST(XdgApplicationCatalog, LeavesOutWhatTheMenusDoNotShow)
{
    struct Case
    {
        const char* name;
        QString text;
        bool listed;
    } cases[] = {
        {"plain application", entryText(QStringLiteral("Name=A\nExec=a\n")), true},
        {"hidden from menus", entryText(QStringLiteral("Name=A\nExec=a\nNoDisplay=true\n")), false},
        {"deleted", entryText(QStringLiteral("Name=A\nExec=a\nHidden=true\n")), false},
        {"terminal program", entryText(QStringLiteral("Name=A\nExec=vim %F\nTerminal=true\n")), false},
        {"link", QStringLiteral("[Desktop Entry]\nType=Link\nName=A\nURL=https://a.example\n"), false},
        {"no name", entryText(QStringLiteral("Exec=a\n")), false},
        {"keys of an action only",
         QStringLiteral("[Desktop Entry]\nType=Application\n[Desktop Action x]\nName=A\n"
                        "Exec=a\n"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir folder;
        writeFile(folder.path(), QStringLiteral("a.desktop"), c.text);
        const XdgApplicationCatalog catalog({folder.path()}, QString());
        EXPECT_EQ(catalog.applications().size(), c.listed ? 1u : 0u);
    }
}

TEST(XdgApplicationCatalog, ReadsTheFoldersInOrderOfPrecedence)
{
    test::TempDir home;
    test::TempDir system;
    // The user's own copy of an entry hides the system's, also when it hides the application.
    writeEntry(system.path(), QStringLiteral("org.xfce.mousepad.desktop"),
               QStringLiteral("Name=Mousepad\nExec=mousepad %U\nIcon=org.xfce.mousepad\n"));
    writeEntry(system.path(), QStringLiteral("org.xfce.mousepad-settings.desktop"),
               QStringLiteral("Name=Text Editor Settings\nExec=mousepad --preferences\n"));
    writeEntry(system.path(), QStringLiteral("gone.desktop"), QStringLiteral("Name=Gone\nExec=gone\n"));
    writeEntry(home.path(), QStringLiteral("gone.desktop"), QStringLiteral("Name=Gone\nExec=gone\nHidden=true\n"));
    writeEntry(home.path(), QStringLiteral("kde/okular.desktop"),
               QStringLiteral("Name=Okular\nExec=okular %U\nIcon=/opt/okular.png\n"));

    XdgApplicationCatalog catalog({home.path(), system.path(), home.file(QStringLiteral("missing"))}, QString());
    std::vector<InstalledApplication> apps = catalog.applications();
    std::sort(apps.begin(), apps.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    const std::vector<InstalledApplication> expected {
        {QStringLiteral("mousepad"), QStringLiteral("Mousepad"), QStringLiteral("org.xfce.mousepad"),
         QStringLiteral("org.xfce.mousepad")},
        {QStringLiteral("okular"), QStringLiteral("Okular"), QStringLiteral("/opt/okular.png"),
         QStringLiteral("kde-okular")},
    };
    EXPECT_EQ(apps, expected);
}
