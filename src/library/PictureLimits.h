#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <optional>

namespace zv {

// Why a picture is not added to a snippet's text.
enum class PictureProblem { TooLarge, TooMuchInTotal, Unreadable };

// The limits every way a picture enters a snippet shares: a file chosen, a picture pasted or dropped, the
// pictures inside pasted or dropped rich text, and those of a clipboard item made into a snippet.
class PictureLimits
{
public:
    static constexpr qint64 maxPictureBytes = 5'242'880;
    static constexpr qint64 maxTotalBytes = 20'971'520;
    static constexpr double maxDisplayWidth = 600;

    // A new picture of `bytes` next to `existing` bytes of pictures already in the text.
    static std::optional<PictureProblem> checkSize(qint64 bytes, qint64 existing);
    // Reads only the header: TooLarge for a bitmap beyond the pixel limits, Unreadable for no picture.
    static std::optional<PictureProblem> checkDimensions(const QByteArray& bytes);
    // PNG, JPEG and GIF bytes stay as they are when they decode; any other picture becomes PNG. Nothing when the
    // bytes are no picture (or too large to decode; `problem` then says which).
    static std::optional<QByteArray> normalizedPictureData(const QByteArray& bytes, PictureProblem* problem = nullptr);
    // The display size of a picture `width` × `height`: at most 600 wide, the height scaled and rounded.
    static QSizeF displaySize(double width, double height);

    static QString errorMessage();
    static QString errorDetail(PictureProblem problem); // empty: the message alone
    // Why `bytes` of a known kind of picture cannot be read on this computer (a HEIC photo where no HEIF reader is
    // installed); empty for bytes no reader would know.
    static QString unreadableKindDetail(const QByteArray& bytes);

    // The file-name patterns (*.png, *.jpg ...) of the picture files a snippet takes that the installed image
    // readers can read: a chooser offers HEIC photos only where a HEIF reader is installed.
    static QStringList readableFilePatterns();
};

} // namespace zv
