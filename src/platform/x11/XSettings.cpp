#include "platform/x11/XSettings.h"

#include <QtEndian>

namespace zv::xsettings {

namespace {

enum Type : quint8 { Integer = 0, String = 1, Color = 2 };

// Walks the property's bytes in its byte order; every read fails once past the end.
class Reader
{
public:
    Reader(const QByteArray& bytes, bool bigEndian)
        : m_bytes(bytes)
        , m_bigEndian(bigEndian)
    { }

    bool skip(qsizetype count)
    {
        if (count < 0 || m_bytes.size() - m_at < count)
            return false;
        m_at += count;
        return true;
    }
    std::optional<quint8> card8()
    {
        if (m_at >= m_bytes.size())
            return std::nullopt;
        return quint8(m_bytes[m_at++]);
    }
    std::optional<quint16> card16()
    {
        const char* at = bytes(2);
        if (!at)
            return std::nullopt;
        return m_bigEndian ? qFromBigEndian<quint16>(at) : qFromLittleEndian<quint16>(at);
    }
    std::optional<quint32> card32()
    {
        const char* at = bytes(4);
        if (!at)
            return std::nullopt;
        return m_bigEndian ? qFromBigEndian<quint32>(at) : qFromLittleEndian<quint32>(at);
    }
    // `length` bytes followed by the padding to a multiple of four.
    std::optional<QByteArray> padded(quint32 length)
    {
        const qsizetype start = m_at;
        if (!skip(qsizetype(length)) || !skip((4 - length % 4) % 4))
            return std::nullopt;
        return m_bytes.mid(start, qsizetype(length));
    }

private:
    const char* bytes(qsizetype count)
    {
        const qsizetype start = m_at;
        return skip(count) ? m_bytes.constData() + start : nullptr;
    }

    const QByteArray& m_bytes;
    bool m_bigEndian;
    qsizetype m_at = 0;
};

} // namespace

std::optional<Values> parse(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    // The first byte is the byte order: LSBFirst 0, MSBFirst 1.
    const quint8 order = quint8(bytes[0]);
    if (order > 1)
        return std::nullopt;
    Reader in(bytes, order == 1);
    const std::optional<quint32> count = (in.skip(4) && in.card32()) ? in.card32() : std::nullopt;
    if (!count)
        return std::nullopt;
    Values values;
    for (quint32 i = 0; i < *count; ++i) {
        const std::optional<quint8> type = in.card8();
        std::optional<quint16> nameLength;
        if (!type || !in.skip(1) || !(nameLength = in.card16()))
            return std::nullopt;
        const std::optional<QByteArray> name = in.padded(*nameLength);
        if (!name || !in.card32()) // the serial of its last change
            return std::nullopt;
        switch (*type) {
        case Integer: {
            const std::optional<quint32> value = in.card32();
            if (!value)
                return std::nullopt;
            values.insert(QString::fromLatin1(*name), int(qint32(*value)));
            break;
        }
        case String: {
            const std::optional<quint32> length = in.card32();
            const std::optional<QByteArray> text = length ? in.padded(*length) : std::nullopt;
            if (!text)
                return std::nullopt;
            values.insert(QString::fromLatin1(*name), QString::fromUtf8(*text));
            break;
        }
        case Color:
            if (!in.skip(8))
                return std::nullopt;
            break;
        default:
            return std::nullopt;
        }
    }
    return values;
}

bool prefersDark(const Values& values)
{
    if (values.value(QStringLiteral("Gtk/ApplicationPreferDarkTheme")).toInt() != 0)
        return true;
    const QString theme = values.value(QStringLiteral("Net/ThemeName")).toString();
    return theme.endsWith(QLatin1String("-dark"), Qt::CaseInsensitive) ||
        theme.endsWith(QLatin1String(":dark"), Qt::CaseInsensitive);
}

} // namespace zv::xsettings
