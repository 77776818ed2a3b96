#include "support/Fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace zv::test {

QByteArray fixture(const QString& path)
{
    QFile file(QStringLiteral(ZV_TESTS_DIR "/") + path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read the fixture " << path.toStdString();
        return {};
    }
    return file.readAll();
}

} // namespace zv::test
