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
