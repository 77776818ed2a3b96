#include "platform/atspi/TextOffsets.h"

namespace zv::TextOffsets {

namespace {

bool startsPair(const QString& text, qsizetype i)
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
}

} // namespace

int toCodePoints(const QString& text, int utf16)
{
    int points = 0;
    for (qsizetype i = 0; i < utf16 && i < text.size(); i += startsPair(text, i) ? 2 : 1)
        ++points;
    return points;
}

std::optional<int> toUtf16(const QString& text, int points)
{
    if (points < 0)
        return std::nullopt;
    qsizetype i = 0;
    for (int p = 0; p < points; ++p) {
        if (i >= text.size())
            return std::nullopt;
        i += startsPair(text, i) ? 2 : 1;
    }
    return int(i);
}

} // namespace zv::TextOffsets
