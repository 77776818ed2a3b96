#include "ReviewSettingsSection.h"

#include "Review.h"
#include "ServiceViews.h"

#include "uikit/UXButton.h"
#include "uikit/UXFont.h"
#include "uikit/UXLabel.h"
#include "uikit/UXRow.h"
#include "uikit/UXSymbolLabel.h"
#include "uikit/UXTrailingRow.h"

namespace zv {

namespace {

QWidget* makeSentLabel()
{
    auto* label = new UXTrailingRow(5);
    label->setObjectName(QStringLiteral("reviewSentLabel"));
    auto* icon = new UXSymbolLabel(QStringLiteral("checkmark.circle.fill"), 13, &UXColors::secondaryText);
    icon->setPixelRatio(2);
    label->addContent(icon);
    label->addContent(new UXLabel(ServiceViews::tr("Review Sent", "Settings › General: this installation has reviewed"),
                                  13, QFont::Normal, &UXColors::secondaryText));
    return label;
}

} // namespace

ReviewSettingsSection::ReviewSettingsSection(Review& review, const ServiceEnvironment& environment,
                                             std::function<void()> openWindow, QWidget* parent)
    : UXGroup(std::nullopt, parent)
    , m_review(review)
    , m_write(new UXButton(ServiceViews::tr("Write a Review…", "Settings › General: opens the review window")))
    , m_sent(makeSentLabel())
{
    setObjectName(QStringLiteral("reviewSettings"));
    m_write->setObjectName(QStringLiteral("writeReview"));
    m_write->setFont(UXFont::system(13, QFont::Medium));
    connect(m_write, &QAbstractButton::clicked, this, [openWindow = std::move(openWindow)] {
        if (openWindow)
            openWindow();
    });
    auto* control = new UXTrailingRow;
    control->addControl(m_write);
    control->addControl(m_sent);
    add(new UXRow(ServiceViews::tr("Review Zivadari", "Settings › General: the review row"), std::nullopt, control));
    //: The value is the vendor's host name
    addFooterText(
        ServiceViews::tr("Reviews appear on %1 after they are checked. Each installation can send one review.",
                         "Settings › General: under the review row")
            .arg(environment.siteHost()));
    connect(&m_review, &Review::reviewSentChanged, this, &ReviewSettingsSection::showReviewed);
    showReviewed();
}

void ReviewSettingsSection::showReviewed()
{
    const bool sent = m_review.reviewSent();
    m_write->setVisible(!sent);
    m_sent->setVisible(sent);
}

} // namespace zv
