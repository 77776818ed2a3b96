#include "ReviewTextEditor.h"

#include "ServiceViews.h"

#include "uikit/UXFont.h"
#include "uikit/UXTheme.h"

namespace zv {

ReviewTextEditor::ReviewTextEditor(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("reviewText"));
    setFixedHeight(height);
    setFont(UXFont::system(13));
    setTabChangesFocus(true);
    setPlaceholderText(ServiceViews::tr("What do you like, and what could be better?",
                                        "Review window: the placeholder of the review text"));
    UXTheme::shared().follow(this, [this](const UXColors& colors) {
        setStyleSheet(QStringLiteral("QPlainTextEdit#reviewText { background: %1; color: %2; border: 1px solid %3; "
                                     "border-radius: 6px; padding: 5px 3px; }")
                          .arg(colors.surface.name(), colors.text.name(), colors.separator.name(QColor::HexArgb)));
    });
}

void ReviewTextEditor::setTextIfChanged(const QString& text)
{
    if (toPlainText() != text)
        setPlainText(text);
}

} // namespace zv
