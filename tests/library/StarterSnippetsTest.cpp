#include "library/StarterSnippets.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace zv;

TEST(StarterSnippets, OneGroupOfFourWithThePrefix)
{
    const Date date = Date::fromSeconds(1700000000);
    for (const QString& prefix : {QStringLiteral(";"), QString()}) {
        const SnippetLibrary lib = makeExampleLibrary(date, prefix);
        ASSERT_EQ(lib.groups.size(), 1u);
        EXPECT_EQ(lib.groups[0].name, QStringLiteral("Examples"));
        EXPECT_EQ(lib.groups[0].modified, date);
        ASSERT_EQ(lib.snippets.size(), 4u);
        QStringList abbreviations;
        for (const Snippet& s : lib.snippets) {
            abbreviations << s.abbreviation;
            EXPECT_EQ(s.group, lib.groups[0].id);
            EXPECT_EQ(s.created, date);
            EXPECT_EQ(s.modified, date);
            EXPECT_FALSE(s.rich.has_value());
        }
        EXPECT_EQ(abbreviations, QStringList({prefix + "date", prefix + "email", prefix + "sig", prefix + "thx"}));
        EXPECT_EQ(lib.snippets[0].text, QStringLiteral("{date}"));
        EXPECT_EQ(lib.snippets[2].text, QStringLiteral("Best regards\nYour Name"));
        EXPECT_EQ(lib.snippets[3].text, QStringLiteral("Thank you very much for your help!"));
        EXPECT_TRUE(lib.deleted.empty());
        EXPECT_TRUE(lib.extra.empty());
    }
}

TEST(StarterSnippets, EveryCallMakesNewUpperCaseIds)
{
    const SnippetLibrary a = makeExampleLibrary(Date(), QStringLiteral(";"));
    const SnippetLibrary b = makeExampleLibrary(Date(), QStringLiteral(";"));
    QSet<QString> ids;
    for (const SnippetLibrary* lib : {&a, &b}) {
        ids.insert(lib->groups[0].id);
        for (const Snippet& s : lib->snippets) {
            ids.insert(s.id);
            EXPECT_EQ(s.id, s.id.toUpper());
        }
    }
    EXPECT_EQ(ids.size(), 10);
}
