#pragma once

#include <QString>
#include <QStringList>

namespace zv {

// What the program was asked to do by its arguments. Only options are understood; anything else is an error that
// names what was wrong, so that a key bound to a misspelt command does not start a second, silent program.
struct CommandLine
{
    enum class Action {
        Start, // no option: start in the tray, or show the running copy
        Help,
        Version,
        UpdateLoginItem,
        IBusEngines,
        Search, // open the search panel, in the running copy or in one started for it
        ClipboardHistory, // the same for the clipboard history panel
        Invalid,
    };

    Action action = Action::Start;
    // With Invalid: what was wrong, in one sentence that names the argument.
    QString error;

    // `arguments` without the program's name. "--replacing <pid>" (an update's start) goes with Start, and the pid
    // is read where the update is taken over.
    static CommandLine parse(const QStringList& arguments);
    // The text of --help.
    static QString usage();

    // The command a user binds to a key in the desktop's own settings to run `option` ("--search"): the program's
    // name where the shell finds this very program by it, else its full path, quoted for a shell where needed.
    static QString commandToBind(const QString& option, const QString& programPath, bool foundByName);
    // The same for the running program, looked up on PATH.
    static QString commandToBind(const QString& option);
};

} // namespace zv
