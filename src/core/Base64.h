#pragma once

#include <QByteArray>
#include <QStringView>

#include <optional>

namespace zv::base64 {

// Standard Base64 in groups of four with the closing "=" signs; no line breaks, blanks or other characters.
std::optional<QByteArray> decodeStrict(QStringView text);

} // namespace zv::base64
