#pragma once

#include <QString>

#include <vector>

namespace zv {

// How a text is typed out: timed steps of characters over a fixed duration, starting slowly, fastest in the
// middle, slowing at the end, and the rest that is pasted afterwards.
struct TypewriterPlan
{
    struct Step
    {
        double time = 0; // seconds after the start
        QString text; // never empty

        bool operator==(const Step&) const = default;
    };

    struct Key
    {
        enum class Kind { Text, Newline, Tab };
        Kind kind = Kind::Text;
        QString text; // only for Text: at most maxChunk UTF-16 units, unless one character alone is longer

        bool operator==(const Key&) const = default;
    };

    static constexpr int maxChunk = 20;

    std::vector<Step> steps;
    QString rest;

    bool operator==(const TypewriterPlan&) const = default;

    // Types at most `limit` characters; without `acrossLineBreaks` typing stops before the first line break.
    static TypewriterPlan make(const QString& text, int limit, bool acrossLineBreaks, double duration, double fps);
    // The keys that type one step's text: text chunks, line breaks and tabs.
    static std::vector<Key> keys(const QString& text);
};

} // namespace zv
