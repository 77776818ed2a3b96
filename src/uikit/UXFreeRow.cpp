#include "UXFreeRow.h"

#include "UXFont.h"
#include "UXRow.h"

#include <QVBoxLayout>

namespace zv {

UXFreeRow::UXFreeRow(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    setObjectName(QStringLiteral("freeRow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, UXRow::verticalPadding, 0, UXRow::verticalPadding);
    layout->setSpacing(0);
    content->setFont(UXFont::system(15));
    // Content that asks to grow takes the row's whole width (a button at the right edge); other content keeps its
    // size at the left.
    const bool spans = content->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
    layout->addWidget(content, 0, spans ? Qt::AlignVCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    setMinimumHeight(UXRow::minimumHeight);
}

} // namespace zv
