#pragma once

#include "platform/EngineInputSources.h"

#include <ostream>

namespace zv {

// Layouts and input sources in test failures: "de+nodeadkeys", "(ibus, lumeno-zivadari:de)".
inline void PrintTo(const XkbLayout& layout, std::ostream* os)
{
    *os << layout.id().toStdString();
}

inline void PrintTo(const InputSource& source, std::ostream* os)
{
    *os << '(' << source.type.toStdString() << ", " << source.id.toStdString() << ')';
}

} // namespace zv
