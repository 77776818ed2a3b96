#pragma once

#include <QByteArray>
#include <QString>

namespace zv::test {

// The bytes of a file kept beside the tests, named from the tests folder ("library/data/html/word.html"). A file
// that cannot be read fails the running test and gives no bytes.
QByteArray fixture(const QString& path);
// The full path of a file or folder kept beside the tests, named the same way.
QString fixturePath(const QString& path);

} // namespace zv::test
