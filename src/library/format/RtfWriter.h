#pragma once

#include "library/RichText.h"

#include <QByteArray>
#include <QString>

namespace zv {

// Writes a rich text as RTF that word processors and RTF readers open with its formatting: paragraphs, bold,
// italic, underline, links as HYPERLINK fields, list markers as text with their indents and tab stops, and
// pictures as embedded PNG.
struct RtfWriter
{
    QString fontFamily = QStringLiteral("Helvetica");
    double pointSize = 12;

    QByteArray document(const std::vector<RichText::Paragraph>& paragraphs, const PictureBytes& pictureBytes) const;
};

} // namespace zv
