#pragma once

#include "core/Defaults.h"
#include "core/Text.h"
#include "expansion/ExpansionGate.h"
#include "expansion/SnippetExpansion.h"
#include "expansion/SnippetSource.h"
#include "preferences/Preferences.h"
#include "support/FakeAccessibility.h"
#include "support/FakeSound.h"
#include "support/FakeWorkspace.h"
#include "support/ManualScheduler.h"

#include <vector>

namespace zv::test {

// A plain list; whoever changes it afterwards raises `changes`.
struct FakeSnippetSource final : SnippetSource
{
    const std::vector<Snippet>& snippets() const override
    {
        ++reads;
        return list;
    }
    quint64 generation() const override { return changes; }
    std::shared_ptr<const std::vector<Snippet>> sharedSnippets() const override
    {
        return std::make_shared<const std::vector<Snippet>>(list);
    }
    std::vector<Snippet> list;
    quint64 changes = 0;
    mutable int reads = 0;
};

// The gate both expanders ask, with the doubles behind it: expansion on, not paused, no application in front, no
// secret field. Tests of an expander's own rules use it open; tests of the gate's rules change what is behind it.
struct GateDoubles
{
    static constexpr qint64 ownPid = 77;

    FakeWorkspace workspace;
    FakeAccessibility accessibility;
    FakeSound sound;
    ManualScheduler clock;
    Defaults defaults;
    Preferences preferences {defaults};
    ExpansionGate gate {{workspace, accessibility, sound, clock, clock, preferences, ownPid}};
};

inline Snippet plainSnippet(const QString& abbreviation, const QString& text, const QString& id = QStringLiteral("S"))
{
    Snippet s;
    s.id = id;
    s.abbreviation = abbreviation;
    s.text = text;
    return s;
}

inline Snippet richSnippet(const QString& abbreviation, const QString& text)
{
    Snippet s = plainSnippet(abbreviation, text, QStringLiteral("R"));
    s.rich = RichText::initPlainText(text);
    return s;
}

// Stands in for the placeholder engine: "{clipboard}" becomes the clipboard text, and the first "{cursor}" is
// removed, its offset counted in characters to the end. A rich snippet becomes an HTML and a plain form whose
// caret offset is `richCursorOffset`, in the plain form `plainCursorOffset` when given.
inline SnippetExpansion fakeExpansion(int richCursorOffset = 0, std::optional<int> plainCursorOffset = {})
{
    SnippetExpansion expansion;
    expansion.expandText = [](const QString& text, const std::optional<QString>& clipboard) {
        QString out = text;
        out.replace(QStringLiteral("{clipboard}"), clipboard.value_or(QString()));
        const qsizetype mark = out.indexOf(QStringLiteral("{cursor}"));
        if (mark < 0)
            return ExpandedText {out, 0};
        out.remove(mark, 8);
        return ExpandedText {out, text::graphemeCount(out.mid(mark))};
    };
    expansion.expandRich = [richCursorOffset, plainCursorOffset](const RichText& rich, const std::optional<QString>&) {
        const QString plain = RichText::plainText(rich.paragraphs);
        return ExpandedRichItem {PasteboardItem {{pasteboard_type::PlainText, plain.toUtf8()},
                                                 {pasteboard_type::Html, "<b>" + plain.toUtf8() + "</b>"}},
                                 richCursorOffset, plainCursorOffset.value_or(richCursorOffset)};
    };
    return expansion;
}

} // namespace zv::test
