#pragma once

#include "app/Application.h"
#include "library/SnippetStore.h"
#include "support/FakeAccessibility.h"
#include "support/FakeCrypto.h"
#include "support/FakeDesktopSettings.h"
#include "support/FakeHttpTransport.h"
#include "support/FakeKeyEventTap.h"
#include "support/FakeKeyPoster.h"
#include "support/FakeKeyboardLayout.h"
#include "support/FakeKeychain.h"
#include "support/FakeLoginItem.h"
#include "support/FakePasteboard.h"
#include "support/FakeSound.h"
#include "support/FakeStatusItem.h"
#include "support/FakeWorkspace.h"
#include "support/ManualScheduler.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <gtest/gtest.h>

#include <memory>

namespace zv::test {

// The whole application on doubles, with a tray icon and a login item, in a fresh temporary home. Windows are
// real widgets on the offscreen platform.
class ShellRig : public ::testing::Test
{
protected:
    static constexpr qint64 ownPid = 4242;

    ShellRig()
    {
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        qputenv("XDG_STATE_HOME", home.file(QStringLiteral("state")).toUtf8());
    }

    ~ShellRig() override
    {
        app.reset();
        QApplication::processEvents();
    }

    PlatformServices platformServices()
    {
        return {tap,       poster,    layout,    pasteboard, workspace, accessibility, sound,
                transport, scheduler, &keychain, &crypto,    &desktop,  &tray,         &loginItem};
    }

    Application& make() { return make(platformServices()); }
    Application& make(const PlatformServices& services)
    {
        appPorts.quit = [this] { ++quits; };
        app = std::make_unique<Application>(
            Application::Deps {services, defaults, scheduler, scheduler, ownPid, insideTest}, appPorts);
        return *app;
    }

    Application& launch()
    {
        if (!app)
            make();
        app->launch();
        waitForTheLibrary();
        return *app;
    }

    // The start reads the library on a worker thread of its own; a launch here is done once the library is in.
    void waitForTheLibrary()
    {
        ASSERT_TRUE(test::waitUntil([&] { return !app->store().isLoading(); }, 10000));
    }

    // The tray menu's row titled `title` (its text before the tab that leads to its keys), in the menu or one of
    // its submenus, or null.
    static QAction* row(QMenu& menu, const QString& title)
    {
        for (QAction* action : menu.actions()) {
            if (action->text().section(QLatin1Char('\t'), 0, 0) == title)
                return action;
            if (action->menu())
                if (QAction* inner = row(*action->menu(), title))
                    return inner;
        }
        return nullptr;
    }

    QAction* trayRow(const QString& title) { return row(tray.openMenu(), title); }

    TempDir home;
    Defaults defaults;
    ManualScheduler scheduler;
    FakeKeyEventTap tap;
    FakeKeyPoster poster;
    FakeKeyboardLayout layout;
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    FakeAccessibility accessibility;
    FakeSound sound;
    FakeKeychain keychain;
    FakeCrypto crypto;
    FakeDesktopSettings desktop;
    FakeStatusItem tray;
    FakeLoginItem loginItem;
    FakeHttpTransport transport;
    // What the application is told about running inside a test: true stops its start-up after the appearance,
    // which the tests of the whole start-up turn off.
    bool insideTest = false;
    Application::Ports appPorts;
    int quits = 0;
    std::unique_ptr<Application> app;
};

} // namespace zv::test
