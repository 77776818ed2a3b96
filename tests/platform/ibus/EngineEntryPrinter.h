#pragma once

#include "../InputSourcePrinter.h"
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

} // namespace zv
