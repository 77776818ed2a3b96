#include "expansion/AbbreviationMatcher.h"

#include "core/Text.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

// Feeds each text in turn; returns what each feed answered ("" for no match).
QStringList feedAll(AbbreviationMatcher& m, const QStringList& texts)
{
    QStringList answers;
    for (const QString& t : texts)
        answers.append(m.feed(t).value_or(QString()));
    return answers;
}

AbbreviationMatcher matcherWith(const QStringList& abbreviations)
{
    AbbreviationMatcher m;
    m.setAbbreviations(abbreviations);
    return m;
}

} // namespace

TEST(AbbreviationMatcher, CleansTheListLongestFirst)
{
    AbbreviationMatcher m;
    m.setAbbreviations({"", "a", "ab", "ab", "abc"});
    EXPECT_EQ(m.abbreviations(), QStringList({"abc", "ab"}));

    // Canonically equal entries count once; a one-character emoji is too short.
    m.setAbbreviations(
        {QString::fromUtf8("caf\u00e9"), QString::fromUtf8("cafe\u0301"), QString::fromUtf8("👍🏽")});
    EXPECT_EQ(m.abbreviations(), QStringList({QString::fromUtf8("caf\u00e9")}));

    const QString longComposed = QString::fromUtf8("\u00e9").repeated(33);
    const QString longDecomposed = QString::fromUtf8("e\u0301").repeated(33);
    struct Case
    {
        const char* name;
        QStringList given;
        QStringList cleaned;
    } cases[] = {
        {"ties keep the given order", {"bc", "ab", "bc", "abc", "x", "ca"}, {"abc", "bc", "ab", "ca"}},
        {"the first of equal ones stays in its place",
         {"ab", QString::fromUtf8("e\u0301b"), "cd", QString::fromUtf8("\u00e9b")},
         {"ab", QString::fromUtf8("e\u0301b"), "cd"}},
        {"long ones once, longest first", {"ab", longDecomposed, longComposed, "ab"}, {longDecomposed, "ab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.setAbbreviations(c.given);
        EXPECT_EQ(m.abbreviations(), c.cleaned);
    }
}

TEST(AbbreviationMatcher, MatchesAsTheUserTypes)
{
    struct Case
    {
        const char* name;
        QStringList abbreviations;
        QStringList fed;
        QStringList answers;
    };
    const Case cases[] = {
        {"longer wins", {"ab", "xab"}, {"z", "x", "a", "b"}, {"", "", "", "xab"}},
        {"matches again after a match", {"ab"}, {"a", "b", "a", "b"}, {"", "ab", "", "ab"}},
        {"several characters in one press", {"ab"}, {"xa", "b"}, {"", "ab"}},
        {"ending inside one press is missed", {"ab"}, {"a", "ba"}, {"", ""}},
        {"a match consumes its characters", {"ab", "bc"}, {"a", "b", "c"}, {"", "ab", ""}},
        {"decomposed accent typed on its own",
         {QString::fromUtf8("caf\u00e9")},
         {"c", "a", "f", "e", "\u0301"},
         {"", "", "", "", QString::fromUtf8("caf\u00e9")}},
        {"emoji of several code points",
         {QString::fromUtf8(";👍🏽x")},
         {";", QString::fromUtf8("👍"), QString::fromUtf8("🏽"), "x"},
         {"", "", "", QString::fromUtf8(";👍🏽x")}},
        {"modifier makes another character",
         {QString::fromUtf8(";👍")},
         {";", QString::fromUtf8("👍"), QString::fromUtf8("🏽")},
         {"", QString::fromUtf8(";👍"), ""}},
        {"accented letter is another letter", {"ab"}, {"a", "b\u0301"}, {"", ""}},
        {"non-Latin letters",
         {QString::fromUtf8("дд")},
         {QString::fromUtf8("д"), QString::fromUtf8("д")},
         {"", QString::fromUtf8("дд")}},
    };
    for (const Case& c : cases) {
        AbbreviationMatcher m = matcherWith(c.abbreviations);
        EXPECT_EQ(feedAll(m, c.fed), c.answers) << c.name;
    }
}

// A program that starts with an empty library hands in an empty list, the same as the matcher's first one.
TEST(AbbreviationMatcher, WithoutAbbreviationsNothingMatches)
{
    AbbreviationMatcher never;
    AbbreviationMatcher emptied = matcherWith({});
    AbbreviationMatcher cleared = matcherWith({";thx"});
    cleared.setAbbreviations({});
    for (AbbreviationMatcher* m : {&never, &emptied, &cleared}) {
        EXPECT_EQ(feedAll(*m, {"x", " ", ";", "t", "h", "x", "é"}), QStringList(7, QString()));
        EXPECT_EQ(m->typed(), "x ;thxé");
    }
}

// Abbreviations that share their endings share the trie's nodes: its table is sized to the edges it holds (at most
// half full, so two to four slots per edge), not to every character of every abbreviation, and every abbreviation
// still matches.
TEST(AbbreviationMatcher, EdgeTableIsSizedToTheTrie)
{
    QStringList abbreviations;
    for (int i = 0; i < 3000; ++i)
        abbreviations << QStringLiteral("x%1;signature").arg(i);
    AbbreviationMatcher m = matcherWith(abbreviations);
    EXPECT_LE(m.edgeSlots(), 4 * m.trieNodes());
    EXPECT_GE(m.edgeSlots(), 2 * (m.trieNodes() - 1));
    for (const int i : {0, 7, 1234, 2999}) {
        const QString abbreviation = abbreviations[i];
        QStringList keys;
        for (QChar c : abbreviation)
            keys << QString(c);
        EXPECT_EQ(feedAll(m, keys).last(), abbreviation);
    }
}

TEST(AbbreviationMatcher, EmptyTextChangesNothing)
{
    AbbreviationMatcher m = matcherWith({"ab"});
    m.feed("x");
    EXPECT_EQ(m.feed(""), std::nullopt);
    EXPECT_EQ(m.typed(), "x");
}

TEST(AbbreviationMatcher, LineBreaksTabsAndControlsReset)
{
    for (const QString& breaker : {QString("x\ny"), QString("\r"), QString("\t"), QString(QChar(0x2028)),
                                   QString(QChar(0x1b)), QString(QChar(0x85))}) {
        AbbreviationMatcher m = matcherWith({"ab"});
        m.feed("a");
        EXPECT_EQ(m.feed(breaker), std::nullopt);
        EXPECT_EQ(m.typed(), "");
        EXPECT_EQ(m.feed("b"), std::nullopt) << "the a before the reset must not count";
    }
}

TEST(AbbreviationMatcher, KeepsTheLast32Characters)
{
    AbbreviationMatcher m = matcherWith({"zz"});
    QString all;
    for (int i = 0; i < 40; ++i) {
        const QString c(QChar(u'a' + i % 26));
        all += c;
        m.feed(c);
    }
    EXPECT_EQ(m.typed(), all.right(32));

    // The same through the path for characters of several units.
    AbbreviationMatcher emoji = matcherWith({"zz"});
    for (int i = 0; i < 40; ++i)
        emoji.feed(QString::fromUtf8("👍"));
    EXPECT_EQ(emoji.typed(), QString::fromUtf8("👍").repeated(32));
}

TEST(AbbreviationMatcher, AbbreviationsBeyond32CharactersNeverMatch)
{
    const QString of32 = QString("b").repeated(31) + "!";
    const QString of33 = "a" + of32;
    AbbreviationMatcher m = matcherWith({of33, of32});
    QStringList fed;
    for (QChar c : of33)
        fed.append(QString(c));
    EXPECT_EQ(feedAll(m, fed).last(), of32);
}

TEST(AbbreviationMatcher, RemoveLast)
{
    AbbreviationMatcher m = matcherWith({"ab"});
    EXPECT_EQ(feedAll(m, {"a"}), QStringList({""}));
    m.removeLast();
    EXPECT_EQ(m.feed("b"), std::nullopt);

    m.reset();
    m.feed("a");
    m.feed("c");
    m.removeLast();
    EXPECT_EQ(m.feed("b"), "ab");

    // One removal takes a whole character, however many units it has.
    AbbreviationMatcher e = matcherWith({"ab"});
    e.feed("a");
    e.feed(QString::fromUtf8("👍🏽"));
    e.removeLast();
    EXPECT_EQ(e.typed(), "a");
    EXPECT_EQ(e.feed("b"), "ab");
}

TEST(AbbreviationMatcher, NewListKeepsTheTypedText)
{
    AbbreviationMatcher m = matcherWith({"xy"});
    m.feed(";");
    m.feed(QString::fromUtf8("👍🏽"));
    m.setAbbreviations({QString::fromUtf8(";👍🏽!")});
    EXPECT_EQ(m.typed(), QString::fromUtf8(";👍🏽"));
    EXPECT_EQ(m.feed("!"), QString::fromUtf8(";👍🏽!"));
}

namespace {

// The rule written out plainly: the typed text as a list of characters, each abbreviation tested in turn.
struct PlainMatcher
{
    QStringList abbreviations; // cleaned, longest first
    QStringList typed;

    std::optional<QString> feed(const QString& text)
    {
        if (text.isEmpty())
            return std::nullopt;
        for (QChar c : text) {
            if (c.category() == QChar::Other_Control || c.unicode() == 0x2028 || c.unicode() == 0x2029) {
                typed.clear();
                return std::nullopt;
            }
        }
        typed = text::graphemes(typed.join(QString()) + text);
        typed = typed.mid(std::max<qsizetype>(0, typed.size() - 32));
        for (const QString& abbreviation : abbreviations) {
            const qsizetype n = text::graphemes(abbreviation).size();
            if (n <= typed.size() &&
                text::nfc(typed.mid(typed.size() - n).join(QString())) == text::nfc(abbreviation)) {
                typed.clear();
                return abbreviation;
            }
        }
        return std::nullopt;
    }
};

} // namespace

TEST(AbbreviationMatcher, AgreesWithThePlainRuleOnRandomTyping)
{
    const QStringList pieces {"a",
                              "b",
                              "e",
                              QString::fromUtf8("\u00e9"),
                              "\u0301",
                              QString::fromUtf8("👍"),
                              QString::fromUtf8("🏽"),
                              QString::fromUtf8("\u1100"),
                              QString::fromUtf8("\u1161"),
                              "ab",
                              "\t",
                              "<del>"};
    const QStringList abbreviations {"ab",
                                     "ba",
                                     "aab",
                                     QString::fromUtf8("\u00e9b"),
                                     QString::fromUtf8("e\u0301a"),
                                     QString::fromUtf8("👍🏽a"),
                                     QString::fromUtf8("a👍"),
                                     QString::fromUtf8("\u1100\u1161b"),
                                     QString::fromUtf8("\uac00a"),
                                     QString("ab").repeated(16),
                                     QString("b").repeated(32)};
    AbbreviationMatcher matcher;
    matcher.setAbbreviations(abbreviations);
    PlainMatcher plain {matcher.abbreviations(), {}};

    quint32 seed = 12345;
    for (int step = 0; step < 20000; ++step) {
        seed = seed * 1664525u + 1013904223u;
        const QString piece = pieces[qsizetype((seed >> 8) % quint32(pieces.size()))];
        if (piece == "<del>") {
            matcher.removeLast();
            if (!plain.typed.isEmpty())
                plain.typed.removeLast();
        } else {
            ASSERT_EQ(matcher.feed(piece), plain.feed(piece)) << "step " << step;
        }
        ASSERT_EQ(matcher.typed(), text::nfc(plain.typed.join(QString()))) << "step " << step;
    }
}
