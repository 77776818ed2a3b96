#include "RichTextPlaceholders.h"

#include "core/Text.h"

namespace zv::RichTextPlaceholders {

using Run = RichText::Run;
using Paragraph = RichText::Paragraph;

namespace {

// The index of the run that holds the UTF-16 offset: the first whose end lies beyond it, else the last.
size_t runAt(const std::vector<qsizetype>& ends, qsizetype offset)
{
    for (size_t i = 0; i < ends.size(); ++i) {
        if (ends[i] > offset)
            return i;
    }
    return ends.size() - 1;
}

RichText::Run styledLike(const RichText::Run& source, const QString& text)
{
    RichText::Run run;
    run.text = text;
    run.bold = source.bold;
    run.italic = source.italic;
    run.underline = source.underline;
    run.link = source.link;
    return run;
}

void appendMerging(std::vector<RichText::Run>& out, RichText::Run run)
{
    if (!out.empty() && !out.back().isPicture() && !run.isPicture() && out.back().sameStyle(run))
        out.back().text += run.text;
    else
        out.push_back(std::move(run));
}

QString joinedText(const std::vector<RichText::Run>& runs)
{
    QString text;
    for (const RichText::Run& r : runs)
        text += r.text;
    return text;
}

qsizetype textLength(const std::vector<RichText::Run>& runs)
{
    qsizetype length = 0;
    for (const RichText::Run& r : runs)
        length += r.isPicture() ? 0 : r.text.size();
    return length;
}

// Caret steps from the end of the plain-text form, for a caret at `offset` (UTF-16, pictures not counted) in the
// text of paragraph `index`. A line's list marker stands before its text, and a marker's number depends only on
// the paragraphs before it, so the lines up to the caret's are those of the whole text.
int plainStepsAfter(const std::vector<Paragraph>& paragraphs, size_t index, qsizetype offset)
{
    const std::vector<Paragraph> upToCaret(paragraphs.begin(), paragraphs.begin() + qsizetype(index) + 1);
    const qsizetype lineEnd = RichText::plainText(upToCaret).size();
    const qsizetype caret = lineEnd - textLength(paragraphs[index].runs) + offset;
    return text::graphemeCount(RichText::plainText(paragraphs).mid(caret));
}

} // namespace

RunGroupExpansion expandRunGroup(const std::vector<Run>& runs, const Placeholders::Context& context, bool caretPlaced)
{
    RunGroupExpansion out;
    if (runs.empty())
        return out;
    QString joined;
    std::vector<qsizetype> ends;
    for (const Run& r : runs) {
        joined += r.text;
        ends.push_back(joined.size());
    }

    qsizetype outputLength = 0;
    auto addRun = [&](Run run) {
        outputLength += run.text.size();
        appendMerging(out.runs, std::move(run));
    };

    for (const Placeholders::Piece& piece : Placeholders::tokenize(joined, context)) {
        if (const auto* literal = std::get_if<Placeholders::Literal>(&piece)) {
            // A literal is cut where its characters change source run; a character goes with the run it starts in.
            const QString text = joined.mid(literal->start, literal->end - literal->start);
            const std::vector<qsizetype> bounds = text::graphemeBoundaries(text);
            qsizetype segmentStart = 0;
            size_t segmentRun = runAt(ends, literal->start);
            // Every inner boundary: the first is 0 and the last the end of the literal.
            for (size_t i = 1; i + 1 < bounds.size(); ++i) {
                const qsizetype p = bounds[i];
                const size_t here = runAt(ends, literal->start + p);
                if (here != segmentRun) {
                    addRun(styledLike(runs[segmentRun], text.mid(segmentStart, p - segmentStart)));
                    segmentStart = p;
                    segmentRun = here;
                }
            }
            addRun(styledLike(runs[segmentRun], text.mid(segmentStart)));
        } else if (const auto* value = std::get_if<Placeholders::Value>(&piece)) {
            if (!value->text.isEmpty())
                addRun(styledLike(runs[runAt(ends, value->tokenStart)], value->text));
        } else if (!caretPlaced && out.noCaret) {
            out.caret = outputLength;
            out.noCaret = false;
        }
    }
    return out;
}

Expansion expandingPlaceholders(const RichText& rich, const Placeholders::Context& context)
{
    RichText result;
    bool caretPlaced = false;
    int steps = 0;
    size_t caretParagraph = 0;
    qsizetype caretInParagraph = 0;
    for (size_t index = 0; index < rich.paragraphs.size(); ++index) {
        const Paragraph& source = rich.paragraphs[index];
        if (index > 0 && caretPlaced)
            ++steps; // the break before this paragraph lies after the caret
        Paragraph paragraph;
        paragraph.list = source.list;
        paragraph.level = source.level;

        std::vector<Run> group;
        auto flushGroup = [&] {
            if (group.empty())
                return;
            RunGroupExpansion expanded = expandRunGroup(group, context, caretPlaced);
            group.clear();
            const QString text = joinedText(expanded.runs);
            if (!expanded.noCaret) {
                caretPlaced = true;
                caretParagraph = index;
                caretInParagraph = textLength(paragraph.runs) + std::min(expanded.caret, text.size());
                steps = text::graphemeCount(text.mid(std::min(expanded.caret, text.size())));
            } else if (caretPlaced) {
                steps += text::graphemeCount(text);
            }
            for (Run& r : expanded.runs)
                paragraph.runs.push_back(std::move(r));
        };

        for (const Run& run : source.runs) {
            if (!run.isPicture()) {
                group.push_back(run);
                continue;
            }
            flushGroup();
            paragraph.runs.push_back(run);
            if (caretPlaced)
                ++steps;
        }
        flushGroup();
        result.paragraphs.push_back(std::move(paragraph));
    }
    result = result.normalized();
    result.pictures = rich.pictures;
    const int plainSteps = caretPlaced ? plainStepsAfter(result.paragraphs, caretParagraph, caretInParagraph) : 0;
    return {std::move(result), caretPlaced ? steps : 0, plainSteps};
}

} // namespace zv::RichTextPlaceholders
