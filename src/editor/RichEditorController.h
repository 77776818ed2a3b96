#pragma once

#include "SnippetTextView.h"

#include <QObject>
#include <QPointer>

namespace zv {

// What the form and its format buttons know of the text editor: its text view (gone once the view is) and
// whether the text has formatting now.
class RichEditorController final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    SnippetTextView* textView() const { return m_textView; }
    void setTextView(SnippetTextView* view) { m_textView = view; }

    bool isRich() const { return m_rich; }
    void setRich(bool rich)
    {
        if (rich == m_rich)
            return;
        m_rich = rich;
        Q_EMIT isRichChanged(rich);
    }

Q_SIGNALS:
    void isRichChanged(bool rich);

private:
    QPointer<SnippetTextView> m_textView;
    bool m_rich = false;
};

} // namespace zv
