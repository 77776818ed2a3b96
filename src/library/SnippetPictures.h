#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zv {

// The bytes of a picture file directly inside `folder`: only a regular file with a digest-form name, reached
// without following any symbolic link. Anything else gives nothing.
std::optional<QByteArray> readPictureFile(const QString& folder, const QString& name);

} // namespace zv
