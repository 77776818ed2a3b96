#include "library/format/RtfWriter.h"

#include "library/RichTextQt.h"

#include <QImage>

#include <cmath>
#include <limits>

namespace zv {

namespace {

constexpr int twipsPerPoint = 20;

// Escapes text for an RTF body: control characters of RTF, tabs and soft breaks as control words, and
// everything outside ASCII as \uN with a "?" for readers without Unicode.
void appendText(QByteArray& out, const QString& text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u == '\n' || u == QChar::LineSeparator) {
            out += "\\line ";
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(int(int16_t(u))) + '?';
        }
    }
}

void appendPicture(QByteArray& out, const RichText::Run& run, const PictureBytes& pictureBytes)
{
    const auto found = pictureBytes.find(*run.picture);
    if (found == pictureBytes.end())
        return;
    const QImage image = QImage::fromData(found->second);
    if (image.isNull())
        return;
    const bool isPng = RichText::imageType(found->second).has_value() &&
        RichText::imageType(found->second)->mimeType == QLatin1String("image/png");
    const std::optional<QByteArray> png = isPng ? found->second : RichTextQt::pngData(image);
    if (!png)
        return;
    // A size from the snippet file may be any 64-bit number; one that twips cannot hold is no usable size.
    const auto usable = [](const std::optional<qint64>& points) {
        return points && *points > 0 && *points <= std::numeric_limits<qint64>::max() / twipsPerPoint;
    };
    const qint64 width = usable(run.width) ? *run.width : image.width();
    const qint64 height = usable(run.height) ? *run.height : image.height();
    out += "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" +
        QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(width * twipsPerPoint) + "\\pichgoal" +
        QByteArray::number(height * twipsPerPoint) + '\n';
    const QByteArray hex = png->toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128)
        out += hex.mid(i, 128) + '\n';
    out += '}';
}

void appendTextRun(QByteArray& out, const RichText::Run& run)
{
    QByteArray styled = "{";
    if (run.bold)
        styled += "\\b";
    if (run.italic)
        styled += "\\i";
    if (run.underline)
        styled += "\\ul";
    styled += ' ';
    appendText(styled, run.text);
    styled += '}';
    if (!run.link) {
        out += styled;
        return;
    }
    // The address goes unquoted: allowed links hold no blanks, and some readers keep the quotes otherwise.
    QByteArray target;
    appendText(target, QString(*run.link).replace(QLatin1Char('"'), QLatin1String("%22")));
    out += "{\\field{\\*\\fldinst{HYPERLINK " + target + "}}{\\fldrslt" + styled + "}}";
}

void appendParagraphFormat(QByteArray& out, const RichText::Paragraph& p)
{
    out += "\\pard";
    if (!p.list) {
        out += ' ';
        return;
    }
    const int level = p.clampedLevel();
    const int indent = int(RichTextQt::indentStep * (level + 1)) * twipsPerPoint;
    const int markerTab = int(RichTextQt::indentStep * level + RichTextQt::markerTab) * twipsPerPoint;
    out += "\\tx" + QByteArray::number(markerTab) + "\\tx" + QByteArray::number(indent) + "\\li" +
        QByteArray::number(indent) + "\\fi-" + QByteArray::number(indent) + ' ';
}

QByteArray marker(const std::vector<RichText::Paragraph>& paragraphs, size_t index)
{
    const RichText::Paragraph& p = paragraphs[index];
    if (*p.list == RichText::ListKind::Bullet)
        return "\\tab \\u8226\\'95\\tab ";
    return "\\tab " + QByteArray::number(RichText::listNumber(int(index), paragraphs).value_or(1)) + ".\\tab ";
}

} // namespace

QByteArray RtfWriter::document(const std::vector<RichText::Paragraph>& paragraphs,
                               const PictureBytes& pictureBytes) const
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl{\\f0\\fnil ";
    appendText(out, fontFamily);
    const int halfPoints = pointSize > 0 ? int(std::lround(pointSize * 2)) : 24;
    out += ";}}\n\\f0\\fs" + QByteArray::number(halfPoints) + '\n';
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        const RichText::Paragraph& p = paragraphs[i];
        if (i > 0)
            out += "\\par\n";
        appendParagraphFormat(out, p);
        if (p.list)
            out += marker(paragraphs, i);
        for (const RichText::Run& run : p.runs) {
            if (run.isPicture())
                appendPicture(out, run, pictureBytes);
            else
                appendTextRun(out, run);
        }
    }
    out += "\n}\n";
    return out;
}

} // namespace zv
