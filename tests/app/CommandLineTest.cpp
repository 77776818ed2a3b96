#include "app/CommandLine.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {
using Action = CommandLine::Action;
} // namespace

// Each option alone is understood; whatever else is on the line is refused with the argument named, so that a
// desktop's shortcut bound to a misspelt command says why instead of starting the program.
TEST(CommandLine, OptionsAloneAreUnderstoodAndAnythingElseIsNamedInTheError)
{
    const struct
    {
        QStringList arguments;
        Action action;
        const char* errorNames = nullptr;
    } cases[] = {
        {{}, Action::Start},
        {{"--search"}, Action::Search},
        {{"--clipboard-history"}, Action::ClipboardHistory},
        {{"--help"}, Action::Help},
        {{"-h"}, Action::Help},
        {{"--version"}, Action::Version},
        {{"-v"}, Action::Version},
        {{"--update-login-item"}, Action::UpdateLoginItem},
        {{"--ibus-engines"}, Action::IBusEngines},
        {{"--replacing", "4242"}, Action::Start},
        {{"--replacing"}, Action::Invalid, "--replacing"},
        {{"--serach"}, Action::Invalid, "--serach"},
        {{"-s"}, Action::Invalid, "-s"},
        {{"--Search"}, Action::Invalid, "--Search"},
        {{"--search="}, Action::Invalid, "--search="},
        {{"--search", "--clipboard-history"}, Action::Invalid, "--clipboard-history"},
        {{"--search", "now"}, Action::Invalid, "now"},
        {{"search"}, Action::Invalid, "search"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CommandLine line = CommandLine::parse(c.arguments);
        EXPECT_EQ(line.action, c.action);
        if (c.errorNames)
            EXPECT_TRUE(line.error.contains(QString::fromUtf8(c.errorNames))) << line.error.toStdString();
        else
            EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
    }
}

// The command to bind names the program as the shell finds it, else by a path a shell reads back whole.
TEST(CommandLine, CommandToBindIsWhatAShellRunsAsThisProgram)
{
    const struct
    {
        const char* path;
        bool foundByName;
        const char* command;
    } cases[] = {
        {"/usr/bin/lumeno-zivadari", true, "lumeno-zivadari --search"},
        {"/home/ana/src/build/release/lumeno-zivadari", false, "/home/ana/src/build/release/lumeno-zivadari --search"},
        {"/home/ana/My Apps/lumeno-zivadari", false, "'/home/ana/My Apps/lumeno-zivadari' --search"},
        {"/home/ana/it's/lumeno-zivadari", false, "'/home/ana/it'\\''s/lumeno-zivadari' --search"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandLine::commandToBind("--search", QString::fromUtf8(c.path), c.foundByName),
                  QString::fromUtf8(c.command));
}
