#include "UXHeader.h"

#include "UXButton.h"
#include "UXFont.h"
#include "UXLabel.h"
#include "UXSymbols.h"
#include "UXTheme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace zv {

namespace {

constexpr int leadingPadding = 20;
constexpr int trailingPadding = 14;
// The back button reaches 8 points into the leading padding.
constexpr int backOverhang = 8;

// "‹ Title" in the accent colour: a chevron at 15 points, 2 points, the title at 16.
class BackButton final : public QAbstractButton
{
public:
    explicit BackButton(const QString& title)
    {
        setText(title);
        setFont(UXFont::system(16));
        setObjectName(QStringLiteral("back"));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(&UXTheme::shared(), &UXTheme::changed, this, qOverload<>(&QWidget::update));
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return {int(std::ceil(chevron + spacing + metrics.horizontalAdvance(text()))),
                int(std::ceil(metrics.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor accent = UXTheme::shared().colors().accent;
        QPainter painter(this);
        UXSymbols::paint(painter, QRectF(0, 0, chevron, height()), QStringLiteral("chevron.left"), chevron, accent);
        painter.setPen(accent);
        painter.setFont(font());
        painter.drawText(QRectF(chevron + spacing, 0, width() - chevron - spacing, height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }

private:
    static constexpr double chevron = 15;
    static constexpr double spacing = 2;
};

} // namespace

QMargins UXHeader::marginsFor(UXChrome chrome, bool hasBack)
{
    const int leading = hasBack ? leadingPadding - backOverhang : leadingPadding;
    return chrome == UXChrome::Panel ? QMargins(leading, 12, trailingPadding, 8)
                                     : QMargins(leading, 0, trailingPadding, 0);
}

UXHeader::UXHeader(const QString& title, UXChrome chrome, const QString& closeTitle, QWidget* parent)
    : QWidget(parent)
    , m_chrome(chrome)
    , m_layout(new QHBoxLayout(this))
    , m_title(new UXLabel(title, 17, QFont::DemiBold))
    , m_accessorySlot(new QHBoxLayout)
    , m_close(new UXButton(closeTitle))
{
    setObjectName(QStringLiteral("header"));
    setFixedHeight(heightFor(chrome));
    m_layout->setContentsMargins(marginsFor(chrome, false));
    m_layout->setSpacing(8);

    m_title->setObjectName(QStringLiteral("title"));
    m_title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_layout->addWidget(m_title, 0, Qt::AlignVCenter);
    m_layout->addSpacing(12 - m_layout->spacing());
    m_layout->addStretch(1);
    m_accessorySlot->setContentsMargins(0, 0, 0, 0);
    m_accessorySlot->setSpacing(8);
    m_layout->addLayout(m_accessorySlot);

    m_close->setObjectName(QStringLiteral("close"));
    m_close->setToolTip(closeTitle);
    m_layout->addWidget(m_close, 0, Qt::AlignVCenter);
    connect(m_close, &QAbstractButton::clicked, this, &UXHeader::closeRequested);
}

void UXHeader::setTitle(const QString& title)
{
    m_title->setText(title);
}

void UXHeader::setBack(const QString& title)
{
    if (m_back) {
        m_back->setText(title);
        return;
    }
    auto* back = new BackButton(title);
    m_back = back;
    m_layout->insertWidget(0, back, 0, Qt::AlignVCenter);
    m_layout->setContentsMargins(marginsFor(m_chrome, true));
    connect(back, &QAbstractButton::clicked, this, &UXHeader::backRequested);
}

void UXHeader::setAccessory(QWidget* accessory)
{
    delete takeAccessory();
    m_accessory = accessory;
    if (accessory) {
        m_accessorySlot->addWidget(accessory, 0, Qt::AlignVCenter);
        accessory->show();
    }
}

QWidget* UXHeader::takeAccessory()
{
    QWidget* accessory = std::exchange(m_accessory, nullptr);
    if (accessory) {
        m_accessorySlot->removeWidget(accessory);
        accessory->hide();
        accessory->setParent(nullptr);
    }
    return accessory;
}

} // namespace zv
