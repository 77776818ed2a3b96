#include "StarRating.h"

#include "ServiceViews.h"

#include "uikit/UXSymbols.h"
#include "uikit/UXTheme.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

namespace zv {

namespace {

// The rating's orange, as the warning symbol's.
const QColor starOrange(0xFF, 0x95, 0x00);

} // namespace

StarRating::StarRating(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("starRating"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(ServiceViews::tr("Rating", "Review window: the star row, for assistive technologies"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (int n = 1; n <= starCount; ++n) {
        auto* star = new QToolButton;
        star->setObjectName(QStringLiteral("star%1").arg(n));
        star->setAutoRaise(true);
        star->setFocusPolicy(Qt::NoFocus);
        star->setIconSize(QSize(int(starSize), int(starSize)));
        star->setToolTip(starsText(n));
        star->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
        connect(star, &QToolButton::clicked, this, [this, n] { choose(n); });
        m_stars[n - 1] = star;
        row->addWidget(star);
    }
    row->addStretch(1);
    UXTheme::shared().follow(this, [this](const UXColors&) { paintStars(); });
}

QString StarRating::starsText(int count)
{
    return ServiceViews::tr("%1 of 5 stars", "Review window: a star's tooltip and the rating's spoken value")
        .arg(count);
}

void StarRating::setRating(int rating)
{
    if (m_rating == rating)
        return;
    m_rating = rating;
    paintStars();
    setAccessibleDescription(starsText(m_rating));
    QAccessibleValueChangeEvent event(this, m_rating);
    QAccessible::updateAccessibility(&event);
}

void StarRating::increment()
{
    choose(std::min(m_rating + 1, starCount));
}

void StarRating::decrement()
{
    choose(std::max(m_rating - 1, 1));
}

void StarRating::choose(int rating)
{
    setRating(rating);
    Q_EMIT ratingChosen(rating);
}

void StarRating::paintStars()
{
    const UXColors colors = UXTheme::shared().colors();
    for (int n = 1; n <= starCount; ++n) {
        const bool filled = n <= m_rating;
        star(n)->setIcon(UXSymbols::pixmap(filled ? QStringLiteral("star.fill") : QStringLiteral("star"), starSize,
                                           filled ? starOrange : colors.secondaryText, 2));
        star(n)->setProperty("filled", filled);
    }
}

void StarRating::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        increment();
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        decrement();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace zv
