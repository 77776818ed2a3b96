#include "CommandLine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <utility>

namespace zv {

namespace {

struct Option
{
    const char* name;
    const char* shortName;
    CommandLine::Action action;
};

constexpr Option options[] = {
    {"--help", "-h", CommandLine::Action::Help},
    {"--version", "-v", CommandLine::Action::Version},
    {"--search", nullptr, CommandLine::Action::Search},
    {"--clipboard-history", nullptr, CommandLine::Action::ClipboardHistory},
    {"--update-login-item", nullptr, CommandLine::Action::UpdateLoginItem},
    {"--ibus-engines", nullptr, CommandLine::Action::IBusEngines},
};

const QString replacingOption = QStringLiteral("--replacing");
const QString programName = QStringLiteral("lumeno-zivadari");

// Single quotes keep every character but the single quote itself, which is closed, escaped and reopened.
QString shellQuoted(const QString& word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_/.+-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

CommandLine invalid(QString error)
{
    return {CommandLine::Action::Invalid, std::move(error)};
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return {};
    const QString& first = arguments.first();
    if (first == replacingOption) {
        if (arguments.size() != 2)
            return invalid(QStringLiteral("--replacing takes one process id"));
        return {};
    }
    for (const Option& option : options) {
        if (first != QLatin1String(option.name) && (!option.shortName || first != QLatin1String(option.shortName)))
            continue;
        if (arguments.size() > 1)
            return invalid(QStringLiteral("%1 takes no argument, but \"%2\" follows it").arg(first, arguments[1]));
        return {option.action, {}};
    }
    if (first.startsWith(QLatin1Char('-')))
        return invalid(QStringLiteral("unknown option \"%1\"").arg(first));
    return invalid(QStringLiteral("unexpected argument \"%1\": the program takes options only").arg(first));
}

QString CommandLine::usage()
{
    return QStringLiteral(
        "Usage: lumeno-zivadari [option]\n"
        "Lumeno Zivadari, a text expander: type an abbreviation in any application and it turns\n"
        "into the snippet's text. Without an option it starts in the tray, or shows the copy that\n"
        "runs already.\n"
        "\n"
        "Options:\n"
        "      --search             open the search panel (bind this to a key in the desktop's\n"
        "                           keyboard settings); starts the program first when it is not running\n"
        "      --clipboard-history  open the clipboard history panel, likewise\n"
        "  -h, --help               show this help and exit\n"
        "  -v, --version            show the version and exit\n"
        "      --update-login-item  point an existing \"Open at login\" entry at this program and exit\n");
}

} // namespace zv

namespace zv {

QString CommandLine::commandToBind(const QString& option, const QString& programPath, bool foundByName)
{
    return (foundByName ? programName : shellQuoted(programPath)) + QLatin1Char(' ') + option;
}

QString CommandLine::commandToBind(const QString& option)
{
    const QString program = QCoreApplication::applicationFilePath();
    const QString onPath = QStandardPaths::findExecutable(programName);
    const bool found =
        !onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == QFileInfo(program).canonicalFilePath();
    return commandToBind(option, program, found);
}

} // namespace zv
