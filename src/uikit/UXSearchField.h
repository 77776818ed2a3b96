#pragma once

#include "UXThemedSymbol.h"

#include <QLineEdit>

namespace zv {

// A search field that reports every edit at once (textEdited / textChanged), so a filter bound to it follows
// each keystroke. Its accessible name is the placeholder it was made with.
class UXSearchField : public QLineEdit
{
    Q_OBJECT
public:
    explicit UXSearchField(const QString& placeholder, QWidget* parent = nullptr);

    // Shows the caller's text; an equal text is not written, so the caret and selection stay put while typing.
    void setBoundText(const QString& text);

private:
    QAction* m_glassAction;
    UXThemedSymbol m_glass;
};

} // namespace zv
