#pragma once

#include <QString>

namespace zv {

// The desktop's short alert, played where a key can do nothing (no result to insert, a key no shortcut may use).
inline const QString alertSoundName = QStringLiteral("bell");

} // namespace zv
