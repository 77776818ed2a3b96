#include "KitFixture.h"

#include "uikit/UXAboutPage.h"
#include "uikit/UXFont.h"
#include "uikit/UXGroup.h"
#include "uikit/UXHeader.h"
#include "uikit/UXRow.h"
#include "uikit/UXShell.h"
#include "uikit/UXToggleRow.h"

#include <QLabel>

using namespace zv;
using zv::test::KitTest;

namespace {

class PlainText : public KitTest
{
};

const QString markup = QStringLiteral("<b>x</b>");

} // namespace

// Names and texts from outside (a snippet named "<b>x</b>", a file's content) show as they are, brackets and all.
TEST_F(PlainText, EveryLabelThatCanHoldOutsideTextShowsMarkupAsText)
{
    UXShell::Pages pages;
    pages.page = [](const UXSection& section) {
        auto* page = new UXPage;
        UXGroup* group = page->addGroup(section.title);
        group->add(new UXRow(section.title, section.title));
        group->add(new UXToggleRow(section.title, section.title));
        group->addFooterText(section.title);
        return page;
    };
    UXShell shell(UXChrome::Window, markup, markup, footer(markup, markup), pages);
    const UXSection section {QStringLiteral("s"), markup, QStringLiteral("gearshape"), std::nullopt};
    shell.setSections({section});
    shell.setSelection(section);

    UXAboutContent content;
    content.name = content.versionLine = content.description = content.linksTitle = markup;
    content.privacyTitle = content.privacyHeadline = content.privacyText = markup;
    content.legal = {markup};
    UXAboutLink labelled;
    labelled.label = markup;
    labelled.title = markup;
    content.links = {labelled};
    UXAboutPage about(content);

    int checked = 0;
    for (const QWidget* root : {static_cast<const QWidget*>(&shell), static_cast<const QWidget*>(&about)}) {
        for (const QLabel* label : root->findChildren<QLabel*>()) {
            if (label->text() != markup)
                continue;
            SCOPED_TRACE(label->objectName().toStdString());
            ++checked;
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            // Drawn as eight characters, not as a bold "x".
            EXPECT_GT(label->sizeHint().width(), 3 * UXFont::width(QStringLiteral("x"), label->font()));
        }
    }
    // Header title, group title, row label and sub, toggle label and sub, group footer; About: name, version,
    // description, two group titles, link label, headline, privacy text, legal line.
    EXPECT_GE(checked, 16);
}
