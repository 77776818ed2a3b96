#include "Gallery.h"

#include "uikit/CoffeeMug.h"
#include "uikit/UXAboutPage.h"
#include "uikit/UXButton.h"
#include "uikit/UXFreeRow.h"
#include "uikit/UXGroup.h"
#include "uikit/UXLabel.h"
#include "uikit/UXLinkRow.h"
#include "uikit/UXPalette.h"
#include "uikit/UXRow.h"
#include "uikit/UXSearchField.h"
#include "uikit/UXShell.h"
#include "uikit/UXSymbols.h"
#include "uikit/UXTheme.h"
#include "uikit/UXToggleRow.h"
#include "uikit/UXWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace zv::gallery {

namespace {

// A stand-in for the application's icon: braces on the accent.
QPixmap demoIcon(int size, bool dark)
{
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
    painter.fillPath(shape, UXPalette::resolve(dark).accentFill);
    UXSymbols::paint(painter, QRectF(0, 0, size, size), QStringLiteral("curlybraces"), size * 0.6, Qt::white);
    return pixmap;
}

UXFooter footer()
{
    UXFooter f;
    f.linkTitle = QStringLiteral("Buy Me a Coffee…");
    f.linkUrl = QUrl(QStringLiteral("https://lumeno.example/#coffee"));
    f.linkIcon = [](QPainter& painter, const QRectF& rect, const QColor& color) {
        CoffeeMug::paint(painter, rect, color);
    };
    f.appName = QStringLiteral("Zivadari");
    f.version = QStringLiteral("0.1.0 (1)");
    f.appIcon = [](bool dark) { return demoIcon(16, dark); };
    return f;
}

std::vector<UXSection> settingsSections()
{
    return {
        {QStringLiteral("zivadari"), QStringLiteral("Zivadari"), QStringLiteral("curlybraces"), std::nullopt},
        {QStringLiteral("general"), QStringLiteral("General"), QStringLiteral("gearshape"), std::nullopt},
        {QStringLiteral("expansion"), QStringLiteral("Expansion"), QStringLiteral("keyboard"),
         UXAttention {QStringLiteral("Typing needs a permission"), std::nullopt}},
        {QStringLiteral("animation"), QStringLiteral("Animation"), QStringLiteral("sparkles"), std::nullopt},
        {QStringLiteral("clipboard"), QStringLiteral("Clipboard History"), QStringLiteral("list.clipboard"),
         std::nullopt},
        {QStringLiteral("about"), QStringLiteral("About"), QStringLiteral("info.circle"), std::nullopt},
    };
}

QWidget* buttonsRow()
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new UXButton(QStringLiteral("Bordered")));
    auto* primary = new UXButton(QStringLiteral("Primary"));
    primary->setPrimary(true);
    row->addWidget(primary);
    auto* destructive = new UXButton(QStringLiteral("Delete"));
    destructive->setRole(UXButton::Role::Destructive);
    row->addWidget(destructive);
    auto* disabled = new UXButton(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    row->addWidget(disabled);
    row->addStretch(1);
    return new UXFreeRow(content);
}

UXPage* rowsPage()
{
    auto* page = new UXPage;
    UXGroup* rows = page->addGroup(QStringLiteral("Every row kind"));
    rows->add(new UXRow(QStringLiteral("Snippets folder"), std::nullopt, new UXButton(QStringLiteral("Choose…"))));
    auto* picker = new QComboBox;
    picker->addItems({QStringLiteral("50 items"), QStringLiteral("1 day")});
    rows->add(new UXRow(QStringLiteral("Keep history for"),
                        QStringLiteral("Older items are removed; pinned items always stay."), picker));
    rows->add(new UXToggleRow(QStringLiteral("Switch on"), QStringLiteral("A second line under the label.")))
        ->toggle()
        ->setChecked(true);
    rows->add(new UXToggleRow(QStringLiteral("Switch off")));
    auto* disabledOn = rows->add(new UXToggleRow(QStringLiteral("Disabled, on")));
    disabledOn->toggle()->setChecked(true);
    disabledOn->setEnabled(false);
    rows->add(new UXToggleRow(QStringLiteral("Disabled, off")))->setEnabled(false);
    rows->add(new UXFreeRow(new UXLabel(QStringLiteral("A free row holds any content in the 15-point font."), 15)));
    rows->add(new UXLinkRow(QStringLiteral("Open the help"), QStringLiteral("arrow.up.right")));
    rows->addFooterText(
        QStringLiteral("A group footer explains the group in the secondary style; it wraps onto as many "
                       "lines as it needs and never gets cut."));

    UXGroup* buttons = page->addGroup(QStringLiteral("Buttons"));
    buttons->addAccessory(new UXButton(QStringLiteral("Accessory")));
    buttons->add(buttonsRow());

    UXGroup* untitled = page->addGroup();
    untitled->add(new UXRow(QStringLiteral("A group without a title starts with its box"), std::nullopt,
                            new UXButton(QStringLiteral("Reset"))));
    return page;
}

UXAboutPage* aboutPage()
{
    UXAboutContent content;
    content.icon = demoIcon(84, UXTheme::shared().isDark());
    content.name = QStringLiteral("Zivadari");
    content.versionLine = QStringLiteral("Version 0.1.0 (1)");
    content.description = QStringLiteral("Type a short abbreviation anywhere and it grows into the text you keep "
                                         "typing again and again: addresses, replies, signatures, code.");
    content.linksTitle = QStringLiteral("Links");
    UXAboutLink website;
    website.label = QStringLiteral("Website");
    website.title = QStringLiteral("lumeno.example");
    UXAboutLink whatsNew;
    whatsNew.title = QStringLiteral("What's New");
    whatsNew.symbol = QStringLiteral("arrow.up.right");
    UXAboutLink welcome;
    welcome.title = QStringLiteral("Show Welcome Guide");
    content.links = {website, whatsNew, welcome};
    content.privacyTitle = QStringLiteral("Privacy");
    content.privacyHeadline = QStringLiteral("Your snippets stay on this computer.");
    content.privacyText = QStringLiteral("Nothing you type is recorded or sent anywhere. Settings sync writes only to "
                                         "the folder you choose.");
    UXAboutLink policy;
    policy.title = QStringLiteral("Privacy Policy");
    policy.symbol = QStringLiteral("arrow.up.right");
    content.privacyLink = policy;
    content.legal = {QStringLiteral("Copyright © 2026 Lumeno. All rights reserved."),
                     QStringLiteral("Made with care on Linux.")};
    return new UXAboutPage(content);
}

UXWindow* settingsWindow(const QString& selected)
{
    auto* window = new UXWindow;
    auto* layout = new QHBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    UXShell::Pages pages;
    pages.page = [](const UXSection& section) -> QWidget* {
        if (section.id == QLatin1String("about"))
            return aboutPage();
        return rowsPage();
    };
    pages.accessory = [](const UXSection& section) -> QWidget* {
        if (section.id != QLatin1String("general"))
            return nullptr;
        auto* search = new UXSearchField(QStringLiteral("Search"));
        search->setFixedWidth(180);
        return search;
    };
    auto* shell =
        new UXShell(UXChrome::Window, QStringLiteral("Done"), QStringLiteral("Settings"), footer(), std::move(pages));
    const auto sections = settingsSections();
    shell->setSections(sections);
    for (const UXSection& s : sections)
        if (s.id == selected)
            shell->setSelection(s);
    layout->addWidget(shell);
    return window;
}

} // namespace

QWidget* makeKitSettings()
{
    return settingsWindow(QStringLiteral("general"));
}

QWidget* makeKitAbout()
{
    return settingsWindow(QStringLiteral("about"));
}

QWidget* makeKitPanel()
{
    auto* window = new UXWindow;
    auto* layout = new QHBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    UXShell::Pages pages;
    pages.page = [](const UXSection&) -> QWidget* {
        auto* page = new UXPage;
        UXGroup* group = page->addGroup(QStringLiteral("Panel chrome"));
        group->add(new UXToggleRow(QStringLiteral("Header 51 points high")))->toggle()->setChecked(true);
        group->add(new UXRow(QStringLiteral("A long label that wraps when the row becomes narrow enough"), std::nullopt,
                             new UXButton(QStringLiteral("Choose Folder…"))));
        return page;
    };
    auto* shell =
        new UXShell(UXChrome::Panel, QStringLiteral("Close"), QStringLiteral("Sections"), footer(), std::move(pages));
    std::vector<UXSection> sections = {
        {QStringLiteral("a"), QStringLiteral("Clipboard History"), QStringLiteral("list.clipboard"), std::nullopt},
        {QStringLiteral("b"), QStringLiteral("Search"), QStringLiteral("magnifyingglass"), std::nullopt}};
    shell->setSections(sections);
    shell->setSelection(sections.front());
    layout->addWidget(shell);
    return window;
}

} // namespace zv::gallery
