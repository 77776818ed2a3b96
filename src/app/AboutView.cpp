#include "AboutView.h"

#include "AppInfo.h"
#include "WebPage.h"

#include "settings/PrivacyNotice.h"
#include "uikit/UXButton.h"
#include "uikit/UXFont.h"
#include "uikit/UXKit.h"
#include "uikit/UXLabel.h"
#include "uikit/UXLinkButton.h"
#include "uikit/UXSymbolLabel.h"
#include "uikit/UXTrailingRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

constexpr double calloutSize = 12;
constexpr double captionSize = 10;

UXLabel* centred(UXLabel* label)
{
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

QWidget* featureLine(const QString& symbol, const QString& text)
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* icon = new UXSymbolLabel(symbol, 14, &UXColors::accent);
    icon->setFixedWidth(20);
    icon->setAlignment(Qt::AlignCenter);
    row->addWidget(icon);
    row->addWidget(new UXLabel(text, calloutSize), 1);
    return line;
}

QAbstractButton* link(const QString& title, const std::function<void()>& action)
{
    auto* button = new UXLinkButton(title, calloutSize);
    QObject::connect(button, &QAbstractButton::clicked, button, [action] {
        if (action)
            action();
    });
    return button;
}

std::function<void()> openPage(WebPage page)
{
    return [page] { UXKit::openUrl(webPageUrl(page)); };
}

} // namespace

AboutView::AboutView(Ports actions, bool compact, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("aboutView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, compact ? 20 : 0, 32, compact ? 20 : 0);
    column->setSpacing(0);
    if (!compact)
        setFixedWidth(fixedWidth);

    const int iconSide = compact ? 96 : 128;
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setFixedSize(iconSide, iconSide);
    icon->setPixmap(appIcon().pixmap(QSize(iconSide, iconSide), devicePixelRatioF()));
    column->addSpacing(compact ? 4 : 26);
    column->addWidget(icon, 0, Qt::AlignHCenter);

    auto* name = centred(new UXLabel(appDisplayName(), compact ? 24 : 28, QFont::Bold));
    name->setObjectName(QStringLiteral("aboutName"));
    column->addSpacing(8);
    column->addWidget(name);

    //: About window; the value is the version, such as 2.3 (41)
    auto* version = centred(
        new UXLabel(tr("Version %1").arg(appVersionString()), calloutSize, QFont::Normal, &UXColors::secondaryText));
    version->setObjectName(QStringLiteral("aboutVersion"));
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addSpacing(2);
    column->addWidget(version);

    //: About window, below the version
    auto* tagline = centred(new UXLabel(tr("Type a short abbreviation, get the full text. In every app, without an "
                                           "account and without a cloud."),
                                        13, QFont::Normal, &UXColors::secondaryText));
    tagline->setObjectName(QStringLiteral("aboutTagline"));
    tagline->setWrapping(true);
    tagline->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Centred in the column, the label would get its one-line width; its lines are laid out at 330 instead.
    tagline->setFixedWidth(std::min(330, int(std::ceil(UXFont::width(tagline->text(), tagline->font()))) + 1));
    tagline->setMinimumHeight(tagline->heightForWidth(tagline->width()));
    column->addSpacing(14);
    column->addWidget(tagline, 0, Qt::AlignHCenter);

    column->addSpacing(18);
    column->addWidget(makeFeatures(), 0, Qt::AlignHCenter);
    column->addSpacing(20);
    column->addWidget(makeButtons(compact), 0, Qt::AlignHCenter);
    column->addSpacing(14);
    column->addWidget(makeLinks(), 0, Qt::AlignHCenter);
    column->addSpacing(18);
    column->addWidget(makeCopyright(), 0, Qt::AlignHCenter);

    //: About window and Help window, a link to the privacy page
    auto* privacy = new UXLinkButton(tr("Privacy Policy"), captionSize);
    privacy->setObjectName(QStringLiteral("aboutPrivacy"));
    connect(privacy, &QAbstractButton::clicked, this, openPage(WebPage::Privacy));
    column->addSpacing(6);
    column->addWidget(privacy, 0, Qt::AlignHCenter);
    column->addSpacing(compact ? 4 : 22);

    updateReviewLink();
}

QWidget* AboutView::makeFeatures()
{
    auto* features = new QWidget;
    features->setObjectName(QStringLiteral("aboutFeatures"));
    auto* column = new QVBoxLayout(features);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);
    //: About window, feature line
    column->addWidget(featureLine(QStringLiteral("keyboard"), tr("Abbreviations turn into text as you type")));
    //: About window, feature line
    column->addWidget(
        featureLine(QStringLiteral("magnifyingglass"), tr("Search and insert any snippet with a shortcut")));
    //: About window, feature line
    column->addWidget(
        featureLine(QStringLiteral("calendar"), tr("Today's date, the time, the clipboard and the cursor")));
    //: About window, feature line
    column->addWidget(featureLine(QStringLiteral("folder"), tr("Groups, import and export, also from CSV")));
    column->addWidget(featureLine(QStringLiteral("lock.shield"), PrivacyNotice::headline()));
    return features;
}

QWidget* AboutView::makeButtons(bool compact)
{
    auto* buttons = new UXTrailingRow(10);
    //: About window button, File menu and search panel command
    auto* library = new UXButton(tr("Open Zivadari"));
    library->setObjectName(QStringLiteral("aboutOpenLibrary"));
    connect(library, &QAbstractButton::clicked, this, [this] {
        if (m_actions.showLibrary)
            m_actions.showLibrary();
    });
    buttons->addControl(library);
    if (!compact) {
        //: About window button and application menu
        auto* settings = new UXButton(tr("Settings…"));
        settings->setObjectName(QStringLiteral("aboutSettings"));
        connect(settings, &QAbstractButton::clicked, this, [this] {
            if (m_actions.showSettings)
                m_actions.showSettings();
        });
        buttons->addControl(settings);
    }
    return buttons;
}

QWidget* AboutView::makeLinks()
{
    auto* links = new UXTrailingRow(18);
    links->setObjectName(QStringLiteral("aboutLinks"));
    //: About window link
    links->addControl(link(tr("What's New"), openPage(WebPage::WhatsNew)));
    //: About window link
    links->addControl(link(tr("Support"), openPage(WebPage::Support)));
    //: About window link, shown until a review was sent
    m_reviewLink = link(tr("Write a Review"), [this] {
        if (m_actions.showReview)
            m_actions.showReview();
    });
    m_reviewLink->setObjectName(QStringLiteral("aboutReviewLink"));
    links->addControl(m_reviewLink);
    return links;
}

QWidget* AboutView::makeCopyright()
{
    auto* label = centred(new UXLabel(copyrightText(), captionSize));
    label->setObjectName(QStringLiteral("aboutCopyright"));
    label->setColorRole(&UXColors::secondaryText, 0.7);
    return label;
}

void AboutView::updateReviewLink()
{
    const bool sent = m_actions.reviewSent && m_actions.reviewSent();
    m_reviewLink->setVisible(!sent);
}

} // namespace zv
