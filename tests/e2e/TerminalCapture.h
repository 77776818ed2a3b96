#pragma once

// What a program running in a terminal receives, captured to a file.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace zv::e2e {

// What a program running in a terminal receives: `cat` on a raw terminal writes every byte to a file, which is
// read back here with the line editing the terminal would have done (Delete removes a character, escape
// sequences are skipped).
class TerminalCapture
{
public:
    QString path() const { return m_dir.path() + "/typed"; }
    QStringList command() const { return {"sh", "-c", "stty raw -echo && exec cat > \"$0\"", path()}; }
    bool isReady() const { return QFile::exists(path()); }

    QString text() const
    {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<nothing typed>");
        const QByteArray bytes = file.readAll();
        QByteArray out;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c == 0x7f || c == 0x08) {
                while (!out.isEmpty() && (out.back() & 0xC0) == 0x80)
                    out.chop(1);
                out.chop(1);
            } else if (c == 0x1b) {
                if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
                    i += 2;
                    while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7e))
                        ++i;
                }
            } else {
                out.append(c);
            }
        }
        return QString::fromUtf8(out);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace zv::e2e
