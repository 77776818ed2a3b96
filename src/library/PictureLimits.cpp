#include "PictureLimits.h"

#include "RichText.h"
#include "RichTextQt.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QLocale>

#include <cmath>

namespace zv {

std::optional<PictureProblem> PictureLimits::checkSize(qint64 bytes, qint64 existing)
{
    if (bytes > maxPictureBytes)
        return PictureProblem::TooLarge;
    if (bytes + existing > maxTotalBytes)
        return PictureProblem::TooMuchInTotal;
    return std::nullopt;
}

std::optional<PictureProblem> PictureLimits::checkDimensions(const QByteArray& bytes)
{
    QByteArray copy(bytes);
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return reader.canRead() ? std::nullopt : std::optional(PictureProblem::Unreadable);
    // A few kilobytes can describe a bitmap of gigabytes: the header decides before anything is decoded.
    if (!RichTextQt::withinDecodeLimit(bytes))
        return PictureProblem::TooLarge;
    return std::nullopt;
}

std::optional<QByteArray> PictureLimits::normalizedPictureData(const QByteArray& bytes, PictureProblem* problem)
{
    const auto fail = [problem](PictureProblem why) -> std::optional<QByteArray> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (const auto tooBig = checkDimensions(bytes))
        return fail(*tooBig);
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return fail(PictureProblem::Unreadable);
    if (RichText::imageType(bytes))
        return bytes;
    if (auto png = RichTextQt::pngData(image))
        return png;
    return fail(PictureProblem::Unreadable);
}

namespace {

struct PictureKind
{
    const char* readerFormat; // as QImageReader names it
    std::vector<const char*> suffixes;
};

// The kinds of picture file a snippet takes, in the order a chooser lists them.
const std::vector<PictureKind>& pictureKinds()
{
    static const std::vector<PictureKind> kinds {
        {"png", {"png"}},           {"jpeg", {"jpg", "jpeg"}}, {"gif", {"gif"}},
        {"heif", {"heic", "heif"}}, {"tiff", {"tif", "tiff"}}, {"bmp", {"bmp"}},
    };
    return kinds;
}

bool hasReader(const QByteArray& format)
{
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    // Readers of HEIF name it "heif", "heic" or both.
    if (format == "heif")
        return formats.contains("heif") || formats.contains("heic");
    return formats.contains(format);
}

// An ISO media file whose brand is one of HEIF's still pictures (what phones save as .heic).
bool isHeif(const QByteArray& bytes)
{
    static const QByteArrayList brands {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"};
    return bytes.size() >= 12 && bytes.mid(4, 4) == "ftyp" && brands.contains(bytes.mid(8, 4));
}

} // namespace

QString PictureLimits::unreadableKindDetail(const QByteArray& bytes)
{
    if (!isHeif(bytes) || hasReader("heif"))
        return {};
    return QCoreApplication::translate("PictureLimits",
                                       "HEIC pictures cannot be read on this computer: no image reader for them is "
                                       "installed. Save the picture as JPEG or PNG and add that.",
                                       "Error");
}

QStringList PictureLimits::readableFilePatterns()
{
    QStringList patterns;
    for (const PictureKind& kind : pictureKinds()) {
        if (!hasReader(kind.readerFormat))
            continue;
        for (const char* suffix : kind.suffixes)
            patterns << QStringLiteral("*.") + QLatin1String(suffix);
    }
    return patterns;
}

QSizeF PictureLimits::displaySize(double width, double height)
{
    if (width > maxDisplayWidth)
        return {maxDisplayWidth, std::round(maxDisplayWidth * height / width)};
    return {width, height};
}

QString PictureLimits::errorMessage()
{
    return QCoreApplication::translate("PictureLimits", "This picture could not be added.", "Error");
}

QString PictureLimits::errorDetail(PictureProblem problem)
{
    if (problem != PictureProblem::TooLarge)
        return {};
    const QString size = QLocale().formattedDataSize(maxPictureBytes, 0, QLocale::DataSizeTraditionalFormat);
    return QCoreApplication::translate("PictureLimits", "Pictures larger than %1 are not added.",
                                       "Error with the size limit. %1 = size (e.g. 5 MB)")
        .arg(size);
}

} // namespace zv
