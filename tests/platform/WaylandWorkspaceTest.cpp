#include "platform/wlroots/WaylandWorkspace.h"
#include "platform/wlroots/ToplevelList.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace zv;

namespace {

constexpr ToplevelList::Id editor = 1;
constexpr ToplevelList::Id terminal = 2;

ToplevelList twoWindows()
{
    ToplevelList list;
    list.add(editor);
    list.setAppId(editor, QStringLiteral("org.gnome.TextEditor"));
    list.add(terminal);
    list.setAppId(terminal, QStringLiteral("foot"));
    return list;
}

} // namespace

TEST(ToplevelList, NamesTheApplicationOfTheActivatedWindow)
{
    ToplevelList list = twoWindows();
    EXPECT_EQ(list.activeAppId(), std::nullopt);
    list.setActivated(editor, true);
    EXPECT_EQ(list.activeAppId(), QStringLiteral("org.gnome.TextEditor"));
    // The compositor may announce the new window before the old one has lost the keyboard.
    list.setActivated(terminal, true);
    list.setActivated(editor, false);
    EXPECT_EQ(list.activeAppId(), QStringLiteral("foot"));
}

TEST(ToplevelList, KnowsNoActiveApplicationOnceItsWindowLeftOrHasNoId)
{
    ToplevelList list = twoWindows();
    list.setActivated(terminal, true);
    list.remove(terminal);
    EXPECT_EQ(list.activeAppId(), std::nullopt);

    list.add(3);
    list.setActivated(3, true);
    EXPECT_EQ(list.activeAppId(), std::nullopt) << "a window that announced no application id";
    list.setAppId(3, QStringLiteral("mousepad"));
    EXPECT_EQ(list.activeAppId(), QStringLiteral("mousepad"));
}

TEST(WaylandWorkspace, NamesAToplevelSoThatExclusionsByEntryOrIdMatch)
{
    const RunningApplication editorApp =
        WaylandWorkspace::applicationOf(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("gnome-text-editor"),
                                        QStringLiteral("lumeno-zivadari"), 77);
    EXPECT_EQ(editorApp.pid, 0);
    // Chosen in the picker (the entry's class), or written as the id a Flatpak announces.
    EXPECT_TRUE(editorApp.isNamedIn({QStringLiteral("gnome-text-editor")}));
    EXPECT_TRUE(editorApp.isNamedIn({QStringLiteral("org.gnome.texteditor")}));
    EXPECT_FALSE(editorApp.isNamedIn({QStringLiteral("mousepad")}));

    // The program's own windows are this process: nothing expands there.
    EXPECT_EQ(
        WaylandWorkspace::applicationOf(QStringLiteral("lumeno-zivadari"), {}, QStringLiteral("lumeno-zivadari"), 77)
            .pid,
        77);
}
