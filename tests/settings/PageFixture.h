#pragma once

#include "core/Defaults.h"
#include "preferences/Preferences.h"
#include "support/ManualScheduler.h"
#include "uikit/UXKit.h"
#include "uikit/UXTheme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace zv::test {

// The settings pages over in-memory preferences and virtual time, in the light appearance.
class PageFixture : public ::testing::Test
{
protected:
    PageFixture() { UXKit::setScheduler(&scheduler); }
    ~PageFixture() override
    {
        UXTheme::shared().apply(UXTheme::Choice::Light, false);
        UXKit::setScheduler(nullptr);
    }

    // Shows a page the way the settings window does, without a screen.
    template <typename W> static W* shown(W* widget, QSize size = {640, 720})
    {
        widget->setAttribute(Qt::WA_DontShowOnScreen);
        widget->resize(size);
        widget->show();
        return widget;
    }

    // Runs the deletions a page asked for, so that only its current rows remain.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    ManualScheduler scheduler;
    Defaults defaults;
    Preferences preferences {defaults};
};

} // namespace zv::test
