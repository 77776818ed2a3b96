#include "RichTextQt.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QThreadPool>
#include <QUrl>

#include <cmath>

namespace zv {

using namespace RichTextQt;

namespace {

const QLatin1String pictureScheme("zv-picture");

// A picture's own bytes, kept beside the image the document shows when that is a smaller decoding of them: the
// bytes are what is read back and saved. A document keeps one resource per address, whatever its type.
constexpr int originalPictureResource = QTextDocument::UserResource;
QUrl originalAddress(const QUrl& picture)
{
    QUrl original(picture);
    original.setQuery(QStringLiteral("original"));
    return original;
}

// A picture of more pixels than this is decoded on a worker, at the size it is shown; a smaller one Qt decodes
// when it is first drawn.
constexpr qint64 decodeBesidePixels = 1024 * 1024;

QSize headerSize(const QByteArray& bytes)
{
    QByteArray copy(bytes);
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.canRead() ? reader.size() : QSize();
}

// The picture decoded at `size` on a worker; meanwhile a blank of that size stands in for it. The decoding replaces
// the blank when it is done, unless the document is gone or shows other bytes under that name by then.
void decodeBeside(QTextDocument& document, const QUrl& url, const QByteArray& bytes, QSize size)
{
    QImage blank(size, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    document.addResource(QTextDocument::ImageResource, url, blank);
    QThreadPool::globalInstance()->start([document = QPointer<QTextDocument>(&document), url, bytes, size] {
        QByteArray copy(bytes);
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setScaledSize(size);
        QImage image = reader.read();
        if (image.isNull())
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [document, url, bytes, image = std::move(image)] {
                if (!document ||
                    document->resource(originalPictureResource, originalAddress(url)).toByteArray() != bytes)
                    return;
                document->addResource(QTextDocument::ImageResource, url, image);
                document->markContentsDirty(0, document->characterCount());
            },
            Qt::QueuedConnection);
    });
}

QString markerText(const std::vector<RichText::Paragraph>& paragraphs, size_t index)
{
    const RichText::Paragraph& p = paragraphs[index];
    const QString symbol = *p.list == RichText::ListKind::Bullet
        ? QStringLiteral("\u2022")
        : QString::number(RichText::listNumber(int(index), paragraphs).value_or(1)) + QLatin1Char('.');
    return QLatin1Char('\t') + symbol + QLatin1Char('\t');
}

QTextBlockFormat blockFormat(const RichText::Paragraph& p)
{
    QTextBlockFormat format;
    if (!p.list)
        return format;
    const int level = p.clampedLevel();
    const double indent = indentStep * level + indentStep;
    format.setProperty(ListKindProperty, *p.list == RichText::ListKind::Bullet ? 1 : 2);
    format.setProperty(ListLevelProperty, level);
    format.setLeftMargin(indent);
    format.setTextIndent(-indent); // the marker starts at the paragraph's own edge
    format.setTabPositions({QTextOption::Tab(indentStep * level + markerTab, QTextOption::LeftTab),
                            QTextOption::Tab(indent, QTextOption::LeftTab)});
    return format;
}

// Soft breaks stay inside the block; the text system would start a new block at any of these.
QString softBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QChar c : {QChar(u'\n'), QChar(u'\r'), QChar(QChar::ParagraphSeparator)})
        text.replace(c, QChar(QChar::LineSeparator));
    return text;
}

void appendRun(QTextCursor& cursor, const RichText::Run& run, const QFont& baseFont, const PictureBytes& bytes)
{
    if (run.isPicture()) {
        const auto found = bytes.find(*run.picture);
        if (found == bytes.end())
            return;
        if (auto format = pictureAttachment(*cursor.document(), found->second, run.width, run.height)) {
            format->setFont(baseFont);
            cursor.insertImage(*format);
        }
        return;
    }
    QTextCharFormat format;
    format.setFont(fontWithTraits(baseFont, run.bold, run.italic));
    if (run.underline)
        format.setFontUnderline(true);
    if (run.link && QUrl(*run.link, QUrl::StrictMode).isValid()) {
        format.setAnchor(true);
        format.setAnchorHref(*run.link);
    }
    cursor.insertText(softBreaks(run.text), format);
}

std::optional<RichText::ListKind> listKindOf(const QTextBlock& block, qint64& level)
{
    const QTextBlockFormat format = block.blockFormat();
    if (format.hasProperty(ListKindProperty)) {
        level = std::clamp<qint64>(format.intProperty(ListLevelProperty), 0, RichText::maxLevel);
        const int kind = format.intProperty(ListKindProperty);
        if (kind == 1)
            return RichText::ListKind::Bullet;
        if (kind == 2)
            return RichText::ListKind::Number;
        return std::nullopt;
    }
    // A document filled by Qt itself (pasted HTML) may carry its own lists.
    if (const QTextList* list = block.textList()) {
        level = std::clamp<qint64>(list->format().indent() - 1, 0, RichText::maxLevel);
        return isNumberedListStyle(list->format().style()) ? RichText::ListKind::Number : RichText::ListKind::Bullet;
    }
    return std::nullopt;
}

// The visible marker of a list item: a leading tab and another tab within the next 16 units.
int contentStart(const QString& text)
{
    if (text.size() < 2 || text[0] != QLatin1Char('\t'))
        return 0;
    const qsizetype last = std::min<qsizetype>(text.size() - 1, 16);
    for (qsizetype i = 1; i <= last; ++i) {
        if (text[i] == QLatin1Char('\t'))
            return int(i + 1);
    }
    return 0;
}

QString withoutObjectCharacters(QString text)
{
    text.remove(QChar(QChar::ObjectReplacementCharacter));
    text.remove(QChar(0xfdd0)); // frame boundaries of tables
    text.remove(QChar(0xfdd1));
    return text;
}

void appendPicture(const QTextDocument& document, const QTextImageFormat& format, RichText::Paragraph& paragraph,
                   RichTextWithPictures& reading)
{
    const auto picture = pictureFromAttachment(document, format);
    if (!picture)
        return;
    reading.pictureData[picture->fileName] = picture->bytes;
    reading.rich.pictures[picture->name] = RichText::Picture {picture->mimeType, picture->fileName, std::nullopt};
    RichText::Run run;
    run.picture = picture->name;
    run.width = roundedSize(picture->width);
    run.height = roundedSize(picture->height);
    paragraph.runs.push_back(std::move(run));
}

std::optional<QByteArray> resourceBytes(const QTextDocument& document, const QString& name)
{
    if (const QVariant original = document.resource(originalPictureResource, originalAddress(QUrl(name)));
        original.typeId() == QMetaType::QByteArray)
        return original.toByteArray();
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(name));
    if (resource.typeId() == QMetaType::QByteArray)
        return resource.toByteArray();
    if (resource.typeId() == QMetaType::QImage)
        return pngData(resource.value<QImage>());
    return std::nullopt;
}

} // namespace

namespace RichTextQt {

bool withinDecodeLimit(const QByteArray& bytes)
{
    QByteArray copy(bytes);
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const QSize size = QImageReader(&buffer).size();
    return size.isValid() && !size.isEmpty() && size.width() <= maxDecodedSide && size.height() <= maxDecodedSide &&
        qint64(size.width()) * size.height() <= maxDecodedPixels;
}

std::optional<qint64> roundedSize(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = std::round(value); // halves away from zero
    if (r < -9223372036854775808.0 || r >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(r);
}

QFont fontWithTraits(const QFont& font, bool bold, bool italic)
{
    QFont result(font);
    if (bold)
        result.setBold(true);
    if (italic)
        result.setItalic(true);
    return result;
}

std::optional<QByteArray> imageData(const QImage& image, const char* format)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> pngData(const QImage& image)
{
    return imageData(image, "PNG");
}

bool isNumberedListStyle(int style)
{
    switch (QTextListFormat::Style(style)) {
    case QTextListFormat::ListDecimal:
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman:
        return true;
    default:
        return false;
    }
}

RichText::Run runFromAttributes(const QString& text, const QTextCharFormat& format)
{
    RichText::Run run;
    run.text = QString(text).replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
    const QFont font = format.font();
    run.bold = font.bold();
    run.italic = font.italic();
    run.underline = format.fontUnderline();
    const QString href = format.anchorHref();
    if (!href.isEmpty() && RichText::isAllowedLink(href))
        run.link = href;
    return run;
}

// Only the header is read here: a large picture is decoded on a worker at the size it is shown, never at its own
// size on the main thread.
std::optional<QTextImageFormat> pictureAttachment(QTextDocument& document, const QByteArray& bytes,
                                                  std::optional<qint64> width, std::optional<qint64> height)
{
    const QSize natural = headerSize(bytes);
    if (!natural.isValid() || natural.isEmpty())
        return std::nullopt;
    QUrl url;
    url.setScheme(pictureScheme);
    url.setPath(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    QTextImageFormat format;
    format.setName(url.toString());
    QSize shown = natural;
    if (width && height && *width > 0 && *height > 0) {
        format.setWidth(double(*width));
        format.setHeight(double(*height));
        const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
        shown = QSize(int(std::ceil(double(*width) * ratio)), int(std::ceil(double(*height) * ratio)));
    }
    if (qint64(natural.width()) * natural.height() <= decodeBesidePixels ||
        (shown.width() >= natural.width() && shown.height() >= natural.height())) {
        document.addResource(QTextDocument::ImageResource, url, bytes);
        return format;
    }
    document.addResource(originalPictureResource, originalAddress(url), bytes);
    decodeBeside(document, url, bytes, shown.boundedTo(natural));
    return format;
}

std::optional<AttachmentPicture> pictureFromAttachment(const QTextDocument& document, const QTextImageFormat& format)
{
    std::optional<QByteArray> bytes = resourceBytes(document, format.name());
    if (!bytes)
        return std::nullopt;
    QImage image;
    if (!RichText::imageType(*bytes)) {
        image = QImage::fromData(*bytes);
        bytes = pngData(image);
        if (!bytes)
            return std::nullopt;
    }
    const auto name = RichText::pictureName(*bytes);
    if (!name)
        return std::nullopt;

    double width = format.width();
    double height = format.height();
    if (!(width > 0 && height > 0)) {
        QBuffer buffer(&*bytes);
        const QSize natural = QImageReader(&buffer).size();
        width = natural.isValid() ? natural.width() : 100;
        height = natural.isValid() ? natural.height() : 100;
    }
    if (width > maxPictureWidth) {
        height = std::round(height * maxPictureWidth / width);
        width = maxPictureWidth;
    }
    return AttachmentPicture {name->name, name->fileName, name->mimeType, *bytes, width, height};
}

std::unique_ptr<QTextDocument> attributedString(const std::vector<RichText::Paragraph>& paragraphs,
                                                const QFont& baseFont, const PictureBytes& pictureBytes)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(baseFont);
    QTextCharFormat baseFormat;
    baseFormat.setFont(baseFont);
    QTextCursor cursor(document.get());
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        const RichText::Paragraph& p = paragraphs[i];
        if (i == 0) {
            cursor.setBlockFormat(blockFormat(p));
            cursor.setBlockCharFormat(baseFormat);
        } else {
            cursor.insertBlock(blockFormat(p), baseFormat);
        }
        if (p.list)
            cursor.insertText(markerText(paragraphs, i), baseFormat);
        for (const RichText::Run& run : p.runs)
            appendRun(cursor, run, baseFont, pictureBytes);
    }
    return document;
}

RichTextWithPictures initAttributedString(const QTextDocument& document)
{
    RichTextWithPictures reading;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        RichText::Paragraph paragraph;
        paragraph.list = listKindOf(block, paragraph.level);
        if (!paragraph.list)
            paragraph.level = 0;
        const int start = contentStart(block.text());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int offset = fragment.position() - block.position();
            const int skip = std::max(0, start - offset);
            const QString text = fragment.text().mid(skip);
            if (text.isEmpty())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                for (qsizetype n = text.count(QChar(QChar::ObjectReplacementCharacter)); n > 0; --n)
                    appendPicture(document, format.toImageFormat(), paragraph, reading);
            }
            const QString remaining = withoutObjectCharacters(text);
            if (!remaining.isEmpty())
                paragraph.runs.push_back(runFromAttributes(remaining, format));
        }
        reading.rich.paragraphs.push_back(std::move(paragraph));
    }
    reading.rich = reading.rich.normalized();
    return reading;
}

} // namespace RichTextQt

} // namespace zv
