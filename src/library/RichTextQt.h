#pragma once

#include "RichText.h"

#include <QFont>
#include <QTextFormat>

#include <memory>
#include <optional>
#include <vector>

class QImage;
class QTextDocument;
class QTextImageFormat;

// Helpers of the bridge between RichText and Qt's text system. A rich text's document carries list kind and
// level in block properties of our own; the markers ("\t•\t", "\t1.\t") are real text and indents and tab stops
// sit on the block format. No QTextList is used, because Qt would draw a second marker. Pictures are image
// resources of the document holding the picture's bytes.
namespace zv::RichTextQt {

enum Property {
    ListKindProperty = QTextFormat::UserProperty + 0x5a10, // int: 1 bullet, 2 number
    ListLevelProperty,
};

constexpr double indentStep = 28; // per list level
constexpr double markerTab = 8; // marker tab stop after the level's indent
constexpr double maxPictureWidth = 600;
// A few kilobytes can describe a bitmap of gigabytes: pictures from outside are measured by their header before
// anything decodes them.
constexpr qint64 maxDecodedPixels = 25'000'000;
constexpr int maxDecodedSide = 20'000;

// A picture taken out of a document: names by the bytes' SHA-256, display size capped at the width limit.
struct AttachmentPicture
{
    QString name;
    QString fileName;
    QString mimeType;
    QByteArray bytes;
    double width = 0;
    double height = 0;
};

std::optional<AttachmentPicture> pictureFromAttachment(const QTextDocument& document, const QTextImageFormat& format);

// Registers the bytes as an image resource of the document and returns the format that shows it; nothing
// when the bytes do not load as an image.
std::optional<QTextImageFormat> pictureAttachment(QTextDocument& document, const QByteArray& bytes,
                                                  std::optional<qint64> width, std::optional<qint64> height);

QFont fontWithTraits(const QFont& font, bool bold, bool italic);
// The image encoded in a format of Qt's image writers ("PNG", "TIFF"); nothing for a null image or a failure.
std::optional<QByteArray> imageData(const QImage& image, const char* format);
std::optional<QByteArray> pngData(const QImage& image);
RichText::Run runFromAttributes(const QString& text, const QTextCharFormat& format);
bool isNumberedListStyle(int textListStyle);

// The text system's form of the paragraphs: a document whose list markers are real text.
std::unique_ptr<QTextDocument> attributedString(const std::vector<RichText::Paragraph>& paragraphs,
                                                const QFont& baseFont, const PictureBytes& pictureBytes);
// The rich text of a document, with the bytes of its pictures by file name.
RichTextWithPictures initAttributedString(const QTextDocument& document);
// Whether the header of `bytes` names a picture within the decoding limits; false for no picture.
bool withinDecodeLimit(const QByteArray& bytes);

// The size rounded to whole points (halves away from zero), or nothing when it is not finite or out of range.
std::optional<qint64> roundedSize(double value);

} // namespace zv::RichTextQt
