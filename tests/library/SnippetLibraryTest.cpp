#include "library/SnippetLibrary.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {
Snippet sample()
{
    Snippet s;
    s.id = QStringLiteral("ID");
    s.name = QStringLiteral("Caf\u00e9");
    s.text = QStringLiteral("text");
    s.created = Date::fromSeconds(100);
    s.modified = Date::fromSeconds(200);
    s.extra[QStringLiteral("n")] = 1;
    return s;
}
} // namespace

TEST(SnippetLibrary, EqualityOfSnippets)
{
    const Snippet base = sample();
    struct Case
    {
        const char* what;
        std::function<void(Snippet&)> change;
        bool equal;
    } cases[] = {
        {"unchanged", [](Snippet&) {}, true},
        {"decomposed accent", [](Snippet& s) { s.name = QStringLiteral("Cafe\u0301"); }, true},
        {"extra number 1.0 for 1", [](Snippet& s) { s.extra[QStringLiteral("n")] = 1.0; }, true},
        {"id case", [](Snippet& s) { s.id = QStringLiteral("id"); }, false},
        {"empty group", [](Snippet& s) { s.group = QString(); }, false},
        {"extra member", [](Snippet& s) { s.extra[QStringLiteral("m")] = nullptr; }, false},
        {"rich form", [](Snippet& s) { s.rich = RichText::initPlainText(s.text); }, false},
        {"sub-second modified", [](Snippet& s) { s.modified = Date::fromSeconds(200.5); }, false},
    };
    for (const Case& c : cases) {
        Snippet other = base;
        c.change(other);
        EXPECT_EQ(other == base, c.equal) << c.what;
        if (c.equal) {
            EXPECT_EQ(other.hash(), base.hash()) << c.what;
        }
    }
}

TEST(SnippetLibrary, LibrariesCompareInOrder)
{
    Snippet a = sample();
    Snippet b = sample();
    b.id = QStringLiteral("OTHER");
    SnippetLibrary one;
    one.snippets = {a, b};
    SnippetLibrary two;
    two.snippets = {b, a};
    EXPECT_NE(one, two);
    two.snippets = {a, b};
    EXPECT_EQ(one, two);
    two.extra[QStringLiteral("x")] = true;
    EXPECT_NE(one, two);
}

TEST(SnippetLibrary, LookupByIdIgnoresCase)
{
    SnippetLibrary lib;
    lib.snippets = {sample()};
    lib.groups = {SnippetGroup {QStringLiteral("G"), QStringLiteral("Group"), Date(), {}}};
    EXPECT_NE(lib.snippet(QStringLiteral("id")), nullptr);
    EXPECT_NE(lib.group(QStringLiteral("g")), nullptr);
    EXPECT_EQ(lib.snippet(QStringLiteral("nope")), nullptr);
}
