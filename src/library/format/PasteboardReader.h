#pragma once

#include "library/RichText.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

namespace zv {

// The formatted forms a rich text can be imported from, in the order they are tried.
enum class RichTextForm { Rtf, Html };

// Reads formatted text as a paste, a drop or a clipboard item offers it: the first copy of RTF that reads, else
// the first copy of HTML that reads. `copies` gives the bytes the source holds in a form (none, or one per name
// the source uses for it); it is asked for HTML only when no RTF reads, since fetching a form can be costly.
namespace PasteboardReader {

std::optional<RichTextWithPictures> richText(const std::function<QList<QByteArray>(RichTextForm)>& copies);

} // namespace PasteboardReader

} // namespace zv
