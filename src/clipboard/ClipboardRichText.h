#pragma once

#include "ClipboardCapture.h"
#include "library/RichText.h"

#include <optional>

namespace zv {

// A clipboard item's formatted content as a snippet's: the plain text, the rich text when it has formatting,
// and the bytes of the pictures it keeps (by file name).
struct ClipboardRichText
{
    QString text;
    std::optional<RichText> rich;
    PictureBytes pictures;

    // The first readable formatted form of the payload, item by item: RTF, then HTML. (The flattened RTFD of
    // another system is kept on the pasteboard but has no reader here, so it counts as unreadable.)
    static std::optional<ClipboardRichText> fromPayload(const ClipboardPayload& payload);
    // Drops the pictures the editor would refuse (PictureLimits): those too large and, in picture-name order,
    // those that would take the total over the limit.
    static void applyPictureLimits(RichTextWithPictures& content);
};

} // namespace zv
