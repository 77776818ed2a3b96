#include "ReviewView.h"

#include "Review.h"
#include "ReviewTextEditor.h"
#include "ServiceViews.h"
#include "StarRating.h"

#include "uikit/UXAlert.h"
#include "uikit/UXButton.h"
#include "uikit/UXFont.h"
#include "uikit/UXLabel.h"
#include "uikit/UXLinkButton.h"
#include "uikit/UXSymbolLabel.h"
#include "uikit/UXSymbols.h"
#include "uikit/UXTheme.h"
#include "uikit/UXTrailingRow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace zv {

namespace {

constexpr double calloutSize = 12;
constexpr double captionSize = 10.5;
// The warning's orange, as the rating's.
const QColor warningOrange(0xFF, 0x95, 0x00);

UXLabel* fieldLabel(const QString& text)
{
    return new UXLabel(text, calloutSize, QFont::Medium);
}

UXLabel* caption(const QString& text = {})
{
    auto* label = new UXLabel(text, captionSize, QFont::Normal, &UXColors::secondaryText);
    return label;
}

QWidget* header()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto* icon = new QLabel;
    icon->setPixmap(UXAlert::appIcon(56));
    icon->setFixedSize(56, 56);
    layout->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addStretch(1);
    texts->addWidget(new UXLabel(ServiceViews::tr("Review Zivadari", "Review window: its title"), 20, QFont::Bold));
    auto* line = new UXLabel(
        ServiceViews::tr("Tell others what you think of Lumeno Zivadari.", "Review window: under its title"), 13,
        QFont::Normal, &UXColors::secondaryText);
    line->setWrapping(true);
    texts->addWidget(line);
    texts->addStretch(1);
    layout->addLayout(texts, 1);
    return row;
}

} // namespace

ReviewView::ReviewView(Review& review, const ServiceEnvironment& environment, std::function<void()> onClose,
                       QWidget* parent)
    : QWidget(parent)
    , m_review(review)
    , m_onClose(std::move(onClose))
    , m_environment(environment)
{
    setObjectName(QStringLiteral("reviewView"));
    setFixedWidth(width);
    m_form = makeForm(environment);
    m_sent = makeSentState();
    // One of the two shows; the hidden one takes no room, so the window fits the one shown.
    auto* states = new QVBoxLayout(this);
    states->setContentsMargins(0, 0, 0, 0);
    states->addWidget(m_form);
    states->addWidget(m_sent);

    connect(&m_review, &Review::ratingChanged, this, &ReviewView::showReview);
    connect(&m_review, &Review::nameChanged, this, &ReviewView::showReview);
    connect(&m_review, &Review::textChanged, this, &ReviewView::showReview);
    connect(&m_review, &Review::isSendingChanged, this, &ReviewView::showReview);
    connect(&m_review, &Review::reviewSentChanged, this, &ReviewView::showReview);
    connect(&m_review, &Review::outcomeChanged, this, &ReviewView::showReview);
    showReview();
}

std::optional<QString> ReviewView::hintText(const QString& text)
{
    if (ReviewForm::scalarCount(ReviewForm::trimmedText(text)) >= ReviewForm::minText)
        return std::nullopt;
    return ServiceViews::tr("At least %n characters", "Review window: under the text while it is too short",
                            int(ReviewForm::minText));
}

QString ReviewView::counterText(const QString& text)
{
    return QString::number(ReviewForm::scalarCount(ReviewForm::trimmedText(text))) + QStringLiteral(" / ") +
        QString::number(ReviewForm::maxText);
}

bool ReviewView::counterIsOver(const QString& text)
{
    return ReviewForm::scalarCount(ReviewForm::trimmedText(text)) > ReviewForm::maxText;
}

bool ReviewView::showsSentState() const
{
    return !m_sent->isHidden();
}

QWidget* ReviewView::makeForm(const ServiceEnvironment& environment)
{
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addWidget(header());
    column->addSpacing(18);

    m_stars = new StarRating;
    connect(m_stars, &StarRating::ratingChosen, &m_review, &Review::setRating);
    column->addWidget(m_stars);
    column->addSpacing(16);

    column->addWidget(fieldLabel(ServiceViews::tr("Name to show", "Review window: the label of the name field")));
    column->addSpacing(5);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("reviewName"));
    m_name->setAccessibleName(ServiceViews::tr("Name to show", "Review window: the label of the name field"));
    m_name->setPlaceholderText(ServiceViews::tr("For example, ", "Review window: before an example name") +
                               QStringLiteral("Alex M."));
    m_name->setFont(UXFont::system(13));
    UXTheme::shared().follow(m_name, [this](const UXColors& colors) {
        m_name->setStyleSheet(ReviewTextEditor::fieldStyle(QStringLiteral("QLineEdit"), colors) +
                              QStringLiteral("QLineEdit { padding: 3px 5px; }"));
    });
    connect(m_name, &QLineEdit::textEdited, &m_review, &Review::setName);
    column->addWidget(m_name);
    column->addSpacing(14);

    column->addWidget(fieldLabel(ServiceViews::tr("Your review", "Review window: the label of the text field")));
    column->addSpacing(5);
    m_text = new ReviewTextEditor;
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] { m_review.setText(m_text->toPlainText()); });
    column->addWidget(m_text);
    column->addSpacing(5);
    column->addWidget(makeTextFooter());
    column->addSpacing(14);

    auto* disclosure = caption(
        ServiceViews::tr("Your name, rating and text will appear publicly on ", "Review window: the disclosure") +
        environment.siteHost() +
        ServiceViews::tr(" once checked. The review is sent with this installation's anonymous number, the app version "
                         "and the system version. Each installation can send one review, and it can't be changed "
                         "afterwards.",
                         "Review window: the disclosure"));
    disclosure->setObjectName(QStringLiteral("reviewDisclosure"));
    disclosure->setWrapping(true);
    column->addWidget(disclosure);
    column->addSpacing(4);
    auto* help = new UXLinkButton(ServiceViews::tr("How reviews work", "Review window: opens the help"), captionSize);
    help->setObjectName(QStringLiteral("reviewHelp"));
    const QUrl helpUrl = m_review.helpURL();
    connect(help, &QAbstractButton::clicked, this, [environment, helpUrl] { environment.open(helpUrl); });
    column->addWidget(help, 0, Qt::AlignLeft);

    m_message = new QWidget;
    m_message->setObjectName(QStringLiteral("reviewMessage"));
    auto* message = new QHBoxLayout(m_message);
    message->setContentsMargins(0, 12, 0, 0);
    message->setSpacing(6);
    auto* warning = new QLabel;
    warning->setPixmap(UXSymbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 14, warningOrange, 2));
    message->addWidget(warning, 0, Qt::AlignTop);
    m_messageText = new UXLabel({}, calloutSize);
    m_messageText->setWrapping(true);
    message->addWidget(m_messageText, 1);
    column->addWidget(m_message);

    column->addSpacing(18);
    column->addWidget(makeButtons());
    return form;
}

QWidget* ReviewView::makeTextFooter()
{
    auto* row = new UXTrailingRow;
    m_hint = caption();
    m_hint->setObjectName(QStringLiteral("reviewHint"));
    row->addContent(m_hint);
    m_counter = caption();
    m_counter->setObjectName(QStringLiteral("reviewCounter"));
    row->addControl(m_counter);
    return row;
}

QWidget* ReviewView::makeButtons()
{
    auto* row = new UXTrailingRow(10);
    m_spinner = ServiceViews::busyIndicator();
    row->addControl(m_spinner);
    auto* cancel = new UXButton(ServiceViews::tr("Cancel", "Review window: closes it"));
    cancel->setObjectName(QStringLiteral("reviewCancel"));
    connect(cancel, &QAbstractButton::clicked, this, [this] { m_onClose(); });
    row->addControl(cancel);
    m_send = new UXButton(ServiceViews::tr("Send Review", "Review window: sends the review"));
    m_send->setObjectName(QStringLiteral("reviewSend"));
    m_send->setPrimary(true);
    connect(m_send, &QAbstractButton::clicked, this, &ReviewView::sendReview);
    row->addControl(m_send);
    return row;
}

QWidget* ReviewView::makeSentState()
{
    auto* sent = new QWidget;
    auto* column = new QVBoxLayout(sent);
    column->setContentsMargins(32, 28, 32, 28);
    column->setSpacing(10);
    auto* check = new UXSymbolLabel(QStringLiteral("checkmark.circle.fill"), 44, &UXColors::accent);
    check->setPixelRatio(2);
    check->setAlignment(Qt::AlignCenter);
    column->addWidget(check);
    m_sentTitle = new UXLabel({}, 20, QFont::Bold);
    m_sentTitle->setObjectName(QStringLiteral("reviewSentTitle"));
    m_sentText = new UXLabel({}, 13, QFont::Normal, &UXColors::secondaryText);
    m_sentText->setObjectName(QStringLiteral("reviewSentText"));
    for (UXLabel* label : {m_sentTitle, m_sentText}) {
        label->setWrapping(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        column->addWidget(label);
    }
    column->addSpacing(10);
    m_done = new UXButton(ServiceViews::tr("Done", "Review window: closes it after the review was sent"));
    m_done->setObjectName(QStringLiteral("reviewDone"));
    m_done->setPrimary(true);
    connect(m_done, &QAbstractButton::clicked, this, [this] { m_onClose(); });
    column->addWidget(m_done, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return sent;
}

void ReviewView::sendReview()
{
    m_review.send(m_environment.shortVersion(), m_environment.osVersion, m_environment.language());
}

void ReviewView::showReview()
{
    const bool sent = m_review.reviewSent();
    if (sent)
        showSent();
    else
        showForm();
    m_form->setVisible(!sent);
    m_sent->setVisible(sent);
}

void ReviewView::showForm()
{
    m_stars->setRating(m_review.rating());
    if (m_name->text() != m_review.name())
        m_name->setText(m_review.name());
    m_text->setTextIfChanged(m_review.text());

    const QString text = m_review.text();
    const auto hint = hintText(text);
    m_hint->setText(hint.value_or(QString()));
    m_counter->setText(counterText(text));
    m_counter->setColorRole(counterIsOver(text) ? &UXColors::destructive : &UXColors::secondaryText);

    const auto message = m_review.message();
    m_messageText->setText(message.value_or(QString()));
    m_message->setVisible(message.has_value());
    m_spinner->setVisible(m_review.isSending());
    m_send->setEnabled(m_review.canSend());
}

void ReviewView::showSent()
{
    const auto outcome = m_review.outcome();
    if (outcome && outcome->kind == ReviewForm::Outcome::Kind::Sent) {
        m_sentTitle->setText(ServiceViews::tr("Thank you for your review", "Review window: after the review was sent"));
        m_sentText->setText(ServiceViews::tr("It appears on ", "Review window: after the review was sent") +
                            m_environment.siteHost() +
                            ServiceViews::tr(" once it is checked.", "Review window: after the review was sent"));
    } else {
        m_sentTitle->setText(ServiceViews::tr("Review Sent", "Review window: this installation has reviewed"));
        m_sentText->setText(ServiceViews::tr("You've already reviewed Lumeno Zivadari from this installation. Each "
                                             "installation can send one review.",
                                             "Review window: this installation has reviewed"));
    }
}

void ReviewView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    UXButton* button = showsSentState() ? m_done : m_send;
    if (button->isEnabled())
        button->click();
}

} // namespace zv
