#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QtEndian>

#include <utility>
#include <vector>

namespace zv::test {

// The _XSETTINGS_SETTINGS property as a settings manager writes it, in either byte order: each setting a number
// (int), a text (QString) or, for anything else, a colour of four zeros. Written from the format's description, as a
// manager such as xfsettingsd does, so that the reader is checked against bytes it did not produce itself.
inline QByteArray xsettingsBytes(const std::vector<std::pair<QString, QVariant>>& settings, bool bigEndian = false,
                                 quint32 serial = 1)
{
    QByteArray out;
    const auto card32 = [&](quint32 v) {
        char b[4];
        if (bigEndian)
            qToBigEndian(v, b);
        else
            qToLittleEndian(v, b);
        out.append(b, 4);
    };
    const auto card16 = [&](quint16 v) {
        char b[2];
        if (bigEndian)
            qToBigEndian(v, b);
        else
            qToLittleEndian(v, b);
        out.append(b, 2);
    };
    const auto padded = [&](const QByteArray& bytes) {
        out.append(bytes);
        out.append(QByteArray((4 - bytes.size() % 4) % 4, '\0'));
    };
    out.append(char(bigEndian ? 1 : 0));
    out.append(QByteArray(3, '\0'));
    card32(serial);
    card32(quint32(settings.size()));
    for (const auto& [name, value] : settings) {
        const QByteArray key = name.toLatin1();
        const bool text = value.typeId() == QMetaType::QString;
        const bool number = value.typeId() == QMetaType::Int;
        out.append(char(number ? 0 : text ? 1 : 2));
        out.append('\0');
        card16(quint16(key.size()));
        padded(key);
        card32(serial);
        if (number) {
            card32(quint32(value.toInt()));
        } else if (text) {
            const QByteArray utf8 = value.toString().toUtf8();
            card32(quint32(utf8.size()));
            padded(utf8);
        } else {
            out.append(QByteArray(8, '\0'));
        }
    }
    return out;
}

} // namespace zv::test
