#pragma once

#include <QString>

#include <optional>

namespace zv {

// An orange dot after a sidebar row's title: `help` is its tooltip, `accessibilityText` what assistive
// technologies read as the row's value.
struct UXAttention
{
    std::optional<QString> help;
    std::optional<QString> accessibilityText;

    bool operator==(const UXAttention&) const = default;
    // What the row reports as its value: the accessibility text, else the help, else nothing.
    std::optional<QString> value() const { return accessibilityText ? accessibilityText : help; }
};

// One section of a shell: a sidebar row and a page. Sections are the same section when their ids are equal.
struct UXSection
{
    QString id;
    QString title;
    QString symbol;
    std::optional<UXAttention> attention;

    bool operator==(const UXSection& other) const { return id == other.id; }
};

} // namespace zv
