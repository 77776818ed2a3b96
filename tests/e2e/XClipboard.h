#pragma once

// The X clipboard and primary selection as other applications hold them: read and served with xclip.

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace zv::e2e {

inline QString clipboardText(const QString& selection = QStringLiteral("clipboard"))
{
    QProcess reader;
    reader.start("xclip", {"-selection", selection, "-o"});
    if (!reader.waitForFinished(3000)) {
        reader.kill();
        reader.waitForFinished(1000);
        return QStringLiteral("<xclip did not answer>");
    }
    return QString::fromUtf8(reader.readAllStandardOutput());
}

// Someone else's selection and clipboard content, served by xclip for as long as nobody takes them.
class OtherOwner
{
public:
    OtherOwner(const QString& selection, const QByteArray& text)
    {
        m_process.start("xclip", {"-selection", selection, "-quiet", "-i"});
        m_process.write(text);
        m_process.closeWriteChannel();
    }
    ~OtherOwner()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }

private:
    QProcess m_process;
};

} // namespace zv::e2e
