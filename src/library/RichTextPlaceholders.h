#pragma once

#include "Placeholders.h"
#include "RichText.h"

#include <QtGlobal>

#include <vector>

// Placeholders filled in over the runs of a rich text. A placeholder may span runs of one group (the runs
// between two pictures or paragraph breaks) but never a picture or a paragraph break.
namespace zv::RichTextPlaceholders {

struct Expansion
{
    RichText rich;
    int cursorOffset = 0; // caret steps from the end: characters, pictures and paragraph breaks
    // The same in the plain-text form, which has no character for a picture and spells out list markers: an
    // application that takes only that form needs this many.
    int plainCursorOffset = 0;
};

struct RunGroupExpansion
{
    std::vector<RichText::Run> runs;
    qsizetype caret = 0; // UTF-16 offset in the group's output text
    bool noCaret = true; // no caret was placed in this group
};

Expansion expandingPlaceholders(const RichText& rich, const Placeholders::Context& context);
RunGroupExpansion expandRunGroup(const std::vector<RichText::Run>& runs, const Placeholders::Context& context,
                                 bool caretPlaced);

} // namespace zv::RichTextPlaceholders
