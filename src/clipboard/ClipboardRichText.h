#pragma once

#include "ClipboardCapture.h"
#include "library/RichText.h"

#include <optional>

namespace zv {

// A clipboard item's formatted content as a snippet's: the plain text, the rich text when it has formatting,
// and the bytes of the pictures it keeps (by file name).
struct ClipboardRichText
{
    static constexpr qint64 maxPictureBytes = 5 * 1024 * 1024;
    static constexpr qint64 maxTotalPictureBytes = 20 * 1024 * 1024;

    QString text;
    std::optional<RichText> rich;
    PictureBytes pictures;

    // The first readable formatted form of the payload, item by item: RTF, then HTML. (The flattened RTFD of
    // another system is kept on the pasteboard but has no reader here, so it counts as unreadable.)
    static std::optional<ClipboardRichText> fromPayload(const ClipboardPayload& payload);
    // Drops pictures over 5 MiB and, in picture-name order, those that would take the total over 20 MiB.
    static void applyPictureLimits(RichTextWithPictures& content);
};

} // namespace zv
