#include "UXAboutPage.h"

#include "UXGroup.h"
#include "UXLabel.h"
#include "UXLinkButton.h"
#include "UXLinkRow.h"
#include "UXRow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zv {

namespace {

UXLabel* paragraph(const QString& text, double size)
{
    auto* label = new UXLabel(text, size, QFont::Normal, &UXColors::secondaryText);
    label->setWrapping(true);
    // A new policy forgets the height for width that wrapping set: without it the layout gives the label the
    // height of its lines at the narrow preferred width, empty lines under the text at the page's width.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

QWidget* linkRow(const UXAboutLink& link)
{
    QAbstractButton* button = nullptr;
    QWidget* row = nullptr;
    if (link.label) {
        button = new UXLinkButton(link.title, 13, UXLinkButton::Underline::Always);
        row = new UXRow(*link.label, std::nullopt, button);
    } else {
        auto* linkRow = new UXLinkRow(link.title, link.symbol);
        button = linkRow;
        row = linkRow;
    }
    if (link.action)
        QObject::connect(button, &QAbstractButton::clicked, button, link.action);
    return row;
}

} // namespace

UXAboutPage::UXAboutPage(const UXAboutContent& content, QWidget* extra, QWidget* parent)
    : UXPage(parent)
{
    setObjectName(QStringLiteral("aboutPage"));
    add(makeHeader(content));

    UXGroup* links = addGroup(content.linksTitle);
    for (const UXAboutLink& link : content.links)
        links->add(linkRow(link));

    UXGroup* privacy = addGroup(content.privacyTitle);
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("aboutPrivacy"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(1);
    auto* headline = new UXLabel(content.privacyHeadline, 15);
    headline->setWrapping(true);
    column->addWidget(headline);
    column->addWidget(paragraph(content.privacyText, 12.5));
    block->setMinimumHeight(30);
    privacy->add(block);
    if (content.privacyLink)
        privacy->add(linkRow(*content.privacyLink));

    if (extra)
        add(extra);
    if (!content.legal.isEmpty())
        add(makeLegal(content.legal));
}

QWidget* UXAboutPage::makeHeader(const UXAboutContent& content)
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("aboutHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(16);

    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setFixedSize(iconSize, iconSize);
    icon->setScaledContents(true);
    icon->setPixmap(content.icon);
    row->addWidget(icon, 0, Qt::AlignTop | Qt::AlignLeft);

    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    text->setContentsMargins(0, 0, 0, 0);
    auto* name = new UXLabel(content.name, 22, QFont::Bold);
    name->setObjectName(QStringLiteral("aboutName"));
    QFont nameFont = name->font();
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.22);
    name->setFont(nameFont);
    text->addWidget(name);
    auto* version = new UXLabel(content.versionLine, 13, QFont::Normal, &UXColors::secondaryText);
    version->setObjectName(QStringLiteral("aboutVersion"));
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    version->setContentsMargins(0, 2, 0, 0);
    text->addWidget(version);
    auto* description = paragraph(content.description, 13.5);
    description->setObjectName(QStringLiteral("aboutDescription"));
    description->setMaximumWidth(descriptionWidth);
    // Beside a stretch, so that the 440-point limit does not also narrow the column.
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 8, 0, 0);
    line->addWidget(description, 1);
    line->addStretch(0);
    text->addLayout(line);
    text->addStretch(1);
    row->addLayout(text, 1);
    return header;
}

QWidget* UXAboutPage::makeLegal(const QStringList& legal)
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("aboutLegal"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(2, 0, 2, 0);
    column->setSpacing(2);
    for (const QString& line : legal) {
        auto* label = new UXLabel(line, 11);
        label->setColorRole(&UXColors::secondaryText, 0.85);
        label->setWrapping(true);
        column->addWidget(label);
    }
    return block;
}

} // namespace zv
