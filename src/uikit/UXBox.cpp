#include "UXBox.h"

#include "UXSeparator.h"
#include "UXTheme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zv {

UXBox::UXBox(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("box"));
    m_layout->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    m_layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(&UXTheme::shared(), &UXTheme::changed, this, qOverload<>(&QWidget::update));
}

// The rows die with the box's QWidget base, after this object's members: they must not report back.
UXBox::~UXBox()
{
    for (QWidget* row : m_rows)
        disconnect(row, nullptr, this, nullptr);
}

void UXBox::addRow(QWidget* row)
{
    auto* separator = new UXSeparator(Qt::Horizontal, this);
    m_layout->addWidget(row);
    m_layout->addWidget(separator);
    m_rows.push_back(row);
    m_separators.push_back(separator);
    row->installEventFilter(this);
    connect(row, &QObject::destroyed, this, [this, row] {
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i] == row) {
                delete m_separators[i];
                m_rows.erase(m_rows.begin() + qsizetype(i));
                m_separators.erase(m_separators.begin() + qsizetype(i));
                break;
            }
        }
        placeSeparators();
    });
    placeSeparators();
}

void UXBox::clear()
{
    const std::vector<QWidget*> rows = m_rows;
    for (QWidget* row : rows)
        delete row;
}

bool UXBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        placeSeparators();
    return QWidget::eventFilter(watched, event);
}

// A row's separator shows when the row is shown and a shown row follows it.
void UXBox::placeSeparators()
{
    bool shownRowFollows = false;
    for (size_t i = m_rows.size(); i-- > 0;) {
        const bool shown = !m_rows[i]->isHidden();
        m_separators[i]->setVisible(shown && shownRowFollows);
        shownRowFollows = shownRowFollows || shown;
    }
}

void UXBox::paintEvent(QPaintEvent*)
{
    const UXColors colors = UXTheme::shared().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border runs along the inside of the rounded rectangle, so it never reaches outside the box.
    const QRectF inner = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(inner, cornerRadius - 0.5, cornerRadius - 0.5);
    painter.fillPath(shape, colors.surface);
    painter.setPen(QPen(colors.separator, 1));
    painter.drawPath(shape);
}

} // namespace zv
