#pragma once

// Readable gtest failure messages for rich text values.

#include "library/RichText.h"

#include <ostream>

namespace zv {

inline void PrintTo(const RichText::Run& r, std::ostream* os)
{
    if (r.picture) {
        *os << "[picture " << r.picture->toStdString() << ' ' << (r.width ? std::to_string(*r.width) : "-") << 'x'
            << (r.height ? std::to_string(*r.height) : "-") << ']';
        return;
    }
    *os << '"' << r.text.toStdString() << '"' << (r.bold ? " b" : "") << (r.italic ? " i" : "")
        << (r.underline ? " u" : "");
    if (r.link)
        *os << " ->" << r.link->toStdString();
}

inline void PrintTo(const RichText::Paragraph& p, std::ostream* os)
{
    *os << '(';
    if (p.list)
        *os << listKindText(*p.list).toStdString() << ' ' << p.level << ": ";
    for (const RichText::Run& r : p.runs) {
        PrintTo(r, os);
        *os << ' ';
    }
    *os << ')';
}

} // namespace zv
