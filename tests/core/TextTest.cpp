#include "core/Text.h"

#include <QLocale>
#include <QUuid>
#include <gtest/gtest.h>

using namespace zv;

TEST(Text, CountsGraphemeClusters)
{
    struct Case
    {
        QString text;
        int count;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 3},
        {QStringLiteral("a\r\nb"), 3},
        {QStringLiteral("a\n\rb"), 4},
        {QStringLiteral("cafe\u0301"), 4},
        {QStringLiteral("👍🏽"), 1},
        {QStringLiteral("👨‍👩‍👧"), 1},
        {QStringLiteral("🇩🇪🇫🇷"), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::graphemeCount(c.text), c.count) << c.text.toStdString();
}

TEST(Text, SplitsIntoUserPerceivedCharacters)
{
    struct Case
    {
        const char* name;
        QString text;
        QStringList characters;
    } cases[] = {
        {"empty", QString(), {}},
        {"plain", QStringLiteral("ab"), {QStringLiteral("a"), QStringLiteral("b")}},
        {"CR LF is one", QStringLiteral("a\r\n"), {QStringLiteral("a"), QStringLiteral("\r\n")}},
        {"LF CR is two", QStringLiteral("\n\r"), {QStringLiteral("\n"), QStringLiteral("\r")}},
        {"combining mark", QStringLiteral("e\u0301x"), {QStringLiteral("e\u0301"), QStringLiteral("x")}},
        {"emoji sequence",
         QStringLiteral("👨‍👩‍👧!"),
         {QStringLiteral("👨‍👩‍👧"), QStringLiteral("!")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text::graphemes(c.text), c.characters);
        EXPECT_EQ(text::graphemeCount(c.text), c.characters.size());
        // The boundaries are where the characters meet: 0, each character's end.
        std::vector<qsizetype> bounds {0};
        for (const QString& character : c.characters)
            bounds.push_back(bounds.back() + character.size());
        EXPECT_EQ(text::graphemeBoundaries(c.text), bounds);
        for (int n = 0; n <= c.characters.size() + 1; ++n)
            EXPECT_EQ(text::firstGraphemes(c.text, n), c.characters.mid(0, n).join(QString())) << n;
    }
}

TEST(Text, EqualityIsCanonicalAndCaseSensitive)
{
    EXPECT_TRUE(text::equal(QStringLiteral("\u00c5ngstr\u00f6m"), QStringLiteral("A\u030angstro\u0308m")));
    EXPECT_EQ(text::hash(QStringLiteral("\u00e9")), text::hash(QStringLiteral("e\u0301")));
    EXPECT_FALSE(text::equal(QStringLiteral("a"), QStringLiteral("A")));
    EXPECT_FALSE(text::equal(QStringLiteral("\u00e9"), QStringLiteral("e")));
}

TEST(Text, CaseMappingIgnoresTheLocale)
{
    // The Turkish locale maps "I" to dotless ı; ids must not.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    EXPECT_EQ(text::lower(QStringLiteral("ID-I")), QStringLiteral("id-i"));
    EXPECT_TRUE(text::sameId(QStringLiteral("abc-DEF"), QStringLiteral("ABC-def")));
    QLocale::setDefault(QLocale::c());
    const QString id = text::newUuid();
    EXPECT_EQ(id, id.toUpper());
    EXPECT_EQ(id.size(), 36);
    EXPECT_NE(id, text::newUuid());
    // The text form of a random (version 4) UUID, byte for byte as QUuid writes it.
    const QUuid parsed(id);
    EXPECT_EQ(parsed.version(), QUuid::Random);
    EXPECT_EQ(parsed.toString(QUuid::WithoutBraces).toUpper(), id);
}

TEST(Text, CaseMappingAgreesWithUnicodeForMixedText)
{
    // Plain ASCII takes a shortcut; the result must be the one of the full Unicode mapping in every case.
    const QString samples[] = {QString(),
                               QStringLiteral("5E6F-ab-Z@[`{"),
                               QStringLiteral("stra\u00dfe-Id"),
                               QStringLiteral("\u0130stanbul-X"),
                               QStringLiteral("\u00c9cole \u03a3\u03a3"),
                               QStringLiteral("0123-_~")};
    for (const QString& s : samples) {
        EXPECT_EQ(text::lower(s), s.toLower()) << s.toStdString();
        EXPECT_EQ(text::upper(s), s.toUpper()) << s.toStdString();
        EXPECT_TRUE(text::sameId(s, s.toUpper()) == (s.toLower() == s.toUpper().toLower())) << s.toStdString();
    }
    EXPECT_TRUE(text::lower(QString()).isNull());
}

TEST(Text, SameIdAgreesWithLowerCasingBothSides)
{
    // Plain ids compare letter by letter without case mapping; the answer must be the full mapping's.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("5E6F-ab"), QStringLiteral("5e6f-AB")},
        {QStringLiteral("5E6F-ab"), QStringLiteral("5E6F-ab-")},
        {QStringLiteral("@[`{"), QStringLiteral("`{@[")},
        {QStringLiteral("A-["), QStringLiteral("a-{")},
        {QStringLiteral("\u212a-1"), QStringLiteral("k-1")}, // the Kelvin sign lower-cases to ASCII k
        {QStringLiteral("\u0130d"), QStringLiteral("i\u0307D")},
        {QStringLiteral("\u00c9-x"), QStringLiteral("\u00e9-X")},
        {QString(), QStringLiteral("")},
    };
    for (const auto& [a, b] : cases) {
        SCOPED_TRACE(a.toStdString() + " / " + b.toStdString());
        EXPECT_EQ(text::sameId(a, b), a.toLower() == b.toLower());
        EXPECT_EQ(text::sameId(b, a), a.toLower() == b.toLower());
    }
}

TEST(Text, LineBreaksBecomeLfOnce)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("a\r\nb"), QStringLiteral("a\nb")},
        {QStringLiteral("a\r\r\nb\r\r\r\n"), QStringLiteral("a\nb\n")},
        {QStringLiteral("\ra\rb\n\r"), QStringLiteral("\ra\rb\n\r")},
        {QString(), QString()},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(text::lfLineBreaks(text), expected) << text.toStdString();
        EXPECT_EQ(text::lfLineBreaks(expected), expected) << text.toStdString();
    }
}
