// Stands in for the new program in the whole-update test, run by a script at the program's place (given by
// --program): it starts as the program does after an update (reports to the instance it replaces that it runs,
// waits for that one to end, claims the single-instance socket), then clears what the update left beside the
// program, as the program's start does, and ends.
#include "app/Services.h"
#include "app/SingleInstance.h"
#include "services/InstallLocation.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    zv::SingleInstance instance;
    zv::Services::takeOver(instance, QCoreApplication::arguments());
    if (!instance.claim()) {
        std::fprintf(stderr, "probe: no claim: %s\n", qPrintable(instance.errorText()));
        return 3;
    }
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype program = arguments.indexOf(QStringLiteral("--program"));
    if (program < 0 || program + 1 >= arguments.size())
        return 2;
    zv::InstallLocation(arguments[program + 1]).removeLeftovers();
    return 0;
}
