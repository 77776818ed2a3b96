#pragma once

#include "platform/ibus/IBusEngineEntries.h"

#include <ostream>

namespace zv {

// Engine entries in test failures: name, long name, layout+variant, language.
inline void PrintTo(const IBusEngineEntry& entry, std::ostream* os)
{
    *os << '{' << entry.name.toStdString() << " \"" << entry.longName.toStdString() << "\" "
        << entry.layout.toStdString() << '+' << entry.variant.toStdString() << ' ' << entry.language.toStdString()
        << '}';
}

inline void PrintTo(const XkbLayout& layout, std::ostream* os)
{
    *os << layout.id().toStdString();
}

inline void PrintTo(const InputSource& source, std::ostream* os)
{
    *os << '(' << source.type.toStdString() << ", " << source.id.toStdString() << ')';
}

} // namespace zv
