#include "SurroundingText.h"

#include <cstring>

namespace zv::surrounding_text {

namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xc0) == 0x80;
}

// The code points in [begin, end): the bytes that start one.
quint64 codePoints(const unsigned char* begin, const unsigned char* end)
{
    quint64 count = 0;
    for (const unsigned char* p = begin; p < end; ++p)
        count += isContinuation(*p) ? 0 : 1;
    return count;
}

// The text from `characters` code points before `caret` up to it.
QString windowBefore(const unsigned char* begin, const unsigned char* caret, qsizetype characters)
{
    const unsigned char* start = caret;
    for (qsizetype taken = 0; start > begin && taken < characters; ++taken) {
        --start;
        while (start > begin && isContinuation(*start))
            --start;
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(start), caret - start);
}

} // namespace

QString beforeCodePointCaret(const char* utf8, quint64 caret, qsizetype characters)
{
    if (!utf8)
        return {};
    const auto* begin = reinterpret_cast<const unsigned char*>(utf8);
    const unsigned char* end = begin + std::strlen(utf8);
    // IBus counts from the start, so the caret's byte is found by counting: block by block in a loop without
    // branches, byte by byte only in the block that holds it. Nothing is converted or copied on the way.
    constexpr qsizetype block = 4096;
    const unsigned char* p = begin;
    quint64 seen = 0;
    while (end - p >= block) {
        const quint64 inBlock = codePoints(p, p + block);
        if (seen + inBlock > caret)
            break;
        seen += inBlock;
        p += block;
    }
    for (; p < end; ++p) {
        if (isContinuation(*p))
            continue;
        if (seen == caret)
            break;
        ++seen;
    }
    return windowBefore(begin, p, characters);
}

QString beforeByteCaret(const char* utf8, quint64 caret, qsizetype characters)
{
    if (!utf8)
        return {};
    const auto* begin = reinterpret_cast<const unsigned char*>(utf8);
    const unsigned char* at = begin + strnlen(utf8, size_t(caret));
    while (at > begin && isContinuation(*at))
        --at;
    return windowBefore(begin, at, characters);
}

} // namespace zv::surrounding_text
