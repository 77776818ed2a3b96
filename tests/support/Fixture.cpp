#include "support/Fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace zv::test {

QString fixturePath(const QString& path)
{
    return QDir::cleanPath(QStringLiteral(ZV_TESTS_DIR "/") + path);
}

QByteArray fixture(const QString& path)
{
    QFile file(fixturePath(path));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read the fixture " << path.toStdString();
        return {};
    }
    return file.readAll();
}

} // namespace zv::test
