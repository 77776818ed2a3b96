#pragma once

#include "uikit/UXPalette.h"

#include <QPlainTextEdit>

namespace zv {

// The review's text field: plain text on a rounded field with a hairline border, and the placeholder "What do
// you like, and what could be better?" while it is empty (a single space already hides it).
class ReviewTextEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    static constexpr int height = 140;

    explicit ReviewTextEditor(QWidget* parent = nullptr);

    // The review's fields: the surface colour in a rounded rectangle of radius 6 with a hairline border.
    static QString fieldStyle(const QString& selector, const UXColors& colors);

    // Replaces the text only when it differs, so that the caret stays where the user is typing.
    void setTextIfChanged(const QString& text);
};

} // namespace zv
