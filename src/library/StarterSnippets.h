#pragma once

#include "SnippetLibrary.h"

namespace zv {

// The example group that a first launch starts with, abbreviations made from `prefix`.
SnippetLibrary makeExampleLibrary(Date date, const QString& prefix);

} // namespace zv
