#include "CaretSource.h"

#include "platform/InputMethodEngine.h"

namespace zv {

CaretSource::Kind CaretSource::kindFor(bool waylandSession, bool placesWindows, bool hasInputMethod)
{
    if (!waylandSession)
        return Kind::Accessibility;
    // Accessibility's extents are relative to a window nobody can locate: without the input method's caret there
    // is nowhere to anchor a window, and a Wayland window goes where the compositor puts it anyway.
    if (!placesWindows || !hasInputMethod)
        return Kind::Centred;
    return Kind::InputMethod;
}

CaretSource::CaretSource(Kind kind, AccessibilityQueries* queries, const InputMethodEngine* inputMethod)
    : m_kind(kind)
    , m_queries(queries)
    , m_inputMethod(inputMethod)
{ }

std::optional<QRectF> CaretSource::inputMethodCaret() const
{
    if (m_kind != Kind::InputMethod || !m_inputMethod || !m_inputMethod->isRunning())
        return std::nullopt;
    const std::optional<QRect> caret = m_inputMethod->field().caret;
    // A toolkit that does not know its caret tells an empty rectangle at the origin.
    if (!caret || caret->height() <= 0 || (caret->x() == 0 && caret->y() == 0))
        return std::nullopt;
    return QRectF(*caret);
}

} // namespace zv
