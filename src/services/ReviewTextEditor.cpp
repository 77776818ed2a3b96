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
    // A placeholder is gone once typing starts: the field keeps a name of its own for screen readers.
    setAccessibleName(ServiceViews::tr("Review", "Review window: spoken name of the review text"));
    UXTheme::shared().follow(this, [this](const UXColors& colors) {
        setStyleSheet(fieldStyle(QStringLiteral("QPlainTextEdit"), colors) +
                      QStringLiteral("QPlainTextEdit { padding: 5px 3px; }"));
    });
}

QString ReviewTextEditor::fieldStyle(const QString& selector, const UXColors& colors)
{
    return QStringLiteral("%1 { background: %2; color: %3; border: 1px solid %4; border-radius: 6px; }")
        .arg(selector, colors.surface.name(), colors.text.name(), colors.separator.name());
}

void ReviewTextEditor::setTextIfChanged(const QString& text)
{
    if (toPlainText() != text)
        setPlainText(text);
}

} // namespace zv
