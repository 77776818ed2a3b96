#include "search/SearchRanking.h"
#include "search/SearchIndex.h"

#include <gtest/gtest.h>

#include <random>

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
        {"a snippet whose abbreviation and name both match ranks by its abbreviation",
         {snippet("n", "Hello there", ";q"), snippet("both", "Zebra hello", ";hello")},
         "hello",
         {"both", "n"}},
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

namespace {

// The ranking as its rules say it, snippet by snippet: the reference the index is held to.
QStringList rankedOneByOne(const std::vector<Snippet>& library, const QString& query)
{
    const QString q = SearchRanking::trimmedQuery(query);
    QStringList ranks[3];
    for (const Snippet* s : SearchRanking::nameOrder(library)) {
        const SearchRanking::Matcher matcher(q);
        const QString* fields[] = {&s->abbreviation, &s->name, &s->text};
        for (int rank = 0; rank < 3; ++rank) {
            if (q.isEmpty() || matcher.isIn(SearchRanking::PreparedText(*fields[rank]))) {
                ranks[rank] << s->id;
                break;
            }
        }
    }
    return ranks[0] + ranks[1] + ranks[2];
}

// Texts from pieces that test the index's shortcuts: letters of each case, an accent composed and decomposed, a mark
// of its own, Hangul, a dash, an emoji with a skin tone and a joiner, a letter that folds into ASCII (Kelvin), a
// letter outside the basic plane with a case, a lone surrogate.
QString randomText(std::mt19937& random, int pieces)
{
    static const QStringList alphabet = {"a",
                                         "B",
                                         "e",
                                         "\u00e9",
                                         "e\u0301",
                                         "\u0301",
                                         "\u1100",
                                         "\u1161",
                                         "\u2014",
                                         " ",
                                         "\U0001F44D\U0001F3FD",
                                         "\u200d",
                                         "\u212a",
                                         "k",
                                         "\U00010400",
                                         "\U00010428",
                                         "1",
                                         "\u0130",
                                         "i"};
    QString out;
    std::uniform_int_distribution<int> pick(0, int(alphabet.size()));
    for (int i = 0; i < pieces; ++i) {
        const int piece = pick(random);
        out += piece < alphabet.size() ? alphabet[piece] : QString(QChar(0xD800));
    }
    return out;
}

} // namespace

// The index searches folded UTF-8 with masks and narrows from the last query; whatever it skips, it finds what the
// rules find, for a query typed key by key and for one pasted at once.
TEST(SearchIndex, AgreesWithTheRulesKeyByKey)
{
    std::mt19937 random(41);
    std::uniform_int_distribution<int> length(0, 6);
    for (int round = 0; round < 60; ++round) {
        std::vector<Snippet> library;
        for (int i = 0; i < 25; ++i)
            library.push_back(snippet(QString::number(i), randomText(random, length(random)),
                                      randomText(random, length(random)), randomText(random, 2 * length(random))));
        SearchIndex index(SearchRanking::nameOrder(library));
        const QString typed = randomText(random, 1 + length(random));
        for (qsizetype n = 0; n <= typed.size(); ++n) {
            const QString query = typed.left(n);
            SCOPED_TRACE(query.toUtf8().toPercentEncoding().constData());
            const QStringList expected = rankedOneByOne(library, query);
            EXPECT_EQ(ids(index.results(query)), expected);
            EXPECT_EQ(ids(SearchIndex(SearchRanking::nameOrder(library)).results(query)), expected);
        }
    }
}
