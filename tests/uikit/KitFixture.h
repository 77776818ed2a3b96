#pragma once

#include "support/Child.h"
#include "uikit/UXFooter.h"
#include "uikit/UXLabel.h"
#include "uikit/UXPalette.h"
#include "uikit/UXSection.h"
#include "uikit/UXTheme.h"

#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace zv::test {

// Every kit test starts in the light appearance with the kit's own accent pairs, whatever a test before did.
class KitTest : public ::testing::Test
{
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset()
    {
        UXPalette::accentPairs = UXPalette::kitAccentPairs;
        UXTheme::shared().apply(UXTheme::Choice::Light, false);
        UXTheme::shared().refresh();
    }

    static UXFooter footer(QString linkTitle = QStringLiteral("Buy Me a Coffee…"),
                           QString version = QStringLiteral("1.0"))
    {
        UXFooter f;
        f.linkTitle = std::move(linkTitle);
        f.linkUrl = QUrl(QStringLiteral("https://lumeno.example/#coffee"));
        f.appName = QStringLiteral("Zivadari");
        f.version = std::move(version);
        return f;
    }

    // The title a shell shows in its header.
    static QString headerTitle(const QWidget& shell)
    {
        return child<UXLabel>(*child(shell, "header"), "title")->text();
    }

    static std::vector<UXSection> sections(const QStringList& titles)
    {
        std::vector<UXSection> list;
        for (const QString& title : titles)
            list.push_back({title.toLower(), title, QStringLiteral("gearshape"), std::nullopt});
        return list;
    }

    // Lays a widget out at `size` without showing it on a screen.
    template <typename W> static W* laidOut(W* widget, QSize size = {640, 480})
    {
        widget->setAttribute(Qt::WA_DontShowOnScreen);
        widget->resize(size);
        widget->show();
        return widget;
    }
};

} // namespace zv::test
