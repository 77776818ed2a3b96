#pragma once

#include "core/Defaults.h"
#include "platform/network/QtHttpTransport.h"
#include "services/ServiceEnvironment.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualScheduler.h"

#include <vector>

namespace zv::test {

// What every service test wires as production does: the real HTTP transport against a loopback server, the
// manual clock as both the continuous scheduler and the wall clock, in-memory defaults.
struct ServicesRig
{
    ServiceEnvironment environment()
    {
        ServiceEnvironment e;
        e.siteRoot = server.root();
        e.appBuildNumber = [this] { return runningBuild; };
        e.appShortVersion = [this] { return shortVersion; };
        e.preferredLanguage = [this] { return language; };
        e.supportPage = [] { return QUrl(QStringLiteral("https://zivadari.example/de/support")); };
        e.openUrl = [this](const QUrl& url) { opened.push_back(url); };
        e.osVersion = OsVersion {12, 4, 0};
        e.libraryLevel = libraryLevel;
        return e;
    }

    ManualScheduler clock;
    LoopbackHttpServer server;
    QtHttpTransport transport {clock};
    Defaults defaults;
    qint64 runningBuild = 100;
    std::optional<OsVersion> libraryLevel = OsVersion {2, 36, 0};
    QString shortVersion = QStringLiteral("1.3");
    std::optional<QString> language;
    std::vector<QUrl> opened;
};

} // namespace zv::test
