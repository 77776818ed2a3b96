#include "search/SearchRanking.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

Snippet snippet(const QString& id, const QString& name, const QString& abbreviation = {}, const QString& text = {})
{
    Snippet s;
    s.id = id;
    s.name = name;
    s.abbreviation = abbreviation;
    s.text = text;
    return s;
}

QStringList ids(const std::vector<const Snippet*>& results)
{
    QStringList out;
    for (const Snippet* s : results)
        out << s->id;
    return out;
}

struct RankingCase
{
    const char* name;
    std::vector<Snippet> library;
    QString query;
    QStringList expected;
};

} // namespace

TEST(SearchRanking, OrdersByRankThenName)
{
    const std::vector<RankingCase> cases = {
        {"empty query lists everything by name",
         {snippet("b", "Beta"), snippet("a", "alpha"), snippet("c", "Gamma")},
         "",
         {"a", "b", "c"}},
        {"spaces and tabs around the query do not count",
         {snippet("x", "Mail", ";mail"), snippet("y", "Other")},
         " \tmail  ",
         {"x"}},
        {"abbreviation beats name beats text, whatever the names",
         {snippet("t", "Aardvark", ";zz", "hello world"), snippet("n", "Hello there", ";q"),
          snippet("a", "Zebra", ";hello")},
         "hello",
         {"a", "n", "t"}},
        {"numeric runs compare by value",
         {snippet("ten", "Item 10", ";x"), snippet("two", "Item 2", ";y"), snippet("one", "item 1", ";z")},
         "item",
         {"one", "two", "ten"}},
        {"equal rank and name keep library order",
         {snippet("first", "Same", "", "needle"), snippet("second", "Same", "", "a needle"),
          snippet("third", "same", "", "needle!")},
         "needle",
         {"first", "second", "third"}},
        {"case is ignored", {snippet("s", "Sig", ";SIG")}, "sig", {"s"}},
        {"case is ignored beyond ASCII", {snippet("u", "\u00dcberweisung")}, "\u00fcBER", {"u"}},
        {"a character outside the basic plane before the match",
         {snippet("e", "Party", "", "\U0001F389 Hello")},
         "hello",
         {"e"}},
        {"a query holding a character outside the basic plane",
         {snippet("e", "Party", "", "Let's \U0001F389 now"), snippet("n", "Now", "", "Let's now")},
         "\U0001F389 NOW",
         {"e"}},
        {"an accented query does not find the plain letter", {snippet("p", "Cafe", ";cafe")}, "café", {}},
        {"a plain query does not find the accented letter", {snippet("a", "Café", ";café")}, "cafe", {}},
        {"composed query finds decomposed text", {snippet("d", "Re\u0301sume\u0301")}, "R\u00e9sum\u00e9", {"d"}},
        {"a match never ends inside a character",
         {snippet("d", "Plain", "", "x\u0301y"), snippet("p", "Other", "", "xy")},
         "x",
         {"p"}},
        {"no match gives nothing", {snippet("a", "Alpha", ";a", "text")}, "zzz", {}},
        {"line breaks in the query are kept", {snippet("a", "Alpha", "", "one two")}, "one\n", {}},
    };
    for (const RankingCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(SearchRanking::results(c.library, c.query)), c.expected);
    }
}

TEST(SearchRanking, RichSnippetIsFoundByItsPlainText)
{
    Snippet rich = snippet("r", "Letter", ";l", "Dear customer");
    rich.rich = RichText::initPlainText(rich.text);
    EXPECT_EQ(ids(SearchRanking::results({rich}, "customer")), QStringList {"r"});
}

TEST(SearchRanking, TrimsOnlySpacesAndTabs)
{
    EXPECT_EQ(SearchRanking::trimmedQuery(" \t\u00a0word\t "), "word");
    EXPECT_EQ(SearchRanking::trimmedQuery("\nword\n"), "\nword\n");
}
