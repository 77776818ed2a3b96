#pragma once

// Short makers for the rich text values tests compare, and for picture bytes in the formats readers take.

#include "library/RichText.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace zv::test {

using TRun = RichText::Run;
using Paragraph = RichText::Paragraph;
constexpr auto Bullet = RichText::ListKind::Bullet;
constexpr auto Number = RichText::ListKind::Number;

inline TRun text(const QString& t, bool bold = false, bool italic = false, bool underline = false,
                 std::optional<QString> link = {})
{
    TRun r;
    r.text = t;
    r.bold = bold;
    r.italic = italic;
    r.underline = underline;
    r.link = std::move(link);
    return r;
}

inline TRun bold(const QString& t)
{
    return text(t, true);
}

inline TRun italic(const QString& t)
{
    return text(t, false, true);
}

inline TRun underlined(const QString& t)
{
    return text(t, false, false, true);
}

inline TRun linked(const QString& t, const QString& link, bool bold = false)
{
    return text(t, bold, false, false, link);
}

inline TRun picture(const QString& name, std::optional<qint64> width = {}, std::optional<qint64> height = {})
{
    TRun r;
    r.picture = name;
    r.width = width;
    r.height = height;
    return r;
}

// A paragraph outside any list.
inline Paragraph para(std::vector<TRun> runs)
{
    return {{}, 0, std::move(runs)};
}

// A list item holding one plain run.
inline Paragraph item(RichText::ListKind kind, qint64 level, const QString& t)
{
    return {kind, level, {text(t)}};
}

// An image of one colour, encoded in `format` (any format Qt writes: "PNG", "JPEG", "BMP" ...).
inline QByteArray imageBytes(int width, int height, const char* format = "PNG", Qt::GlobalColor fill = Qt::darkCyan)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace zv::test
