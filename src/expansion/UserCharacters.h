#pragma once

#include <QString>
#include <QStringList>

namespace zv {

// The user-perceived characters (extended grapheme clusters) of a text, in order.
QStringList userCharacters(const QString& text);

} // namespace zv
