#include "library/AbbreviationRules.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

using Kind = AbbreviationProblem::Kind;

TEST(AbbreviationRule, Validates)
{
    Snippet sig;
    sig.id = "ABC";
    sig.name = "Signature";
    sig.abbreviation = ";sig";
    const std::vector<Snippet> list {sig};
    const struct
    {
        QString abbreviation;
        std::optional<QString> excluded;
        std::optional<AbbreviationProblem> problem;
    } cases[] = {
        {"", std::nullopt, std::nullopt},
        {"a", std::nullopt, AbbreviationProblem {Kind::TooShort, {}}},
        {QString(32, 'x'), std::nullopt, std::nullopt},
        {QString(33, 'x'), std::nullopt, AbbreviationProblem {Kind::TooLong, {}}},
        {" ", std::nullopt, AbbreviationProblem {Kind::Whitespace, {}}},
        {" a", std::nullopt, AbbreviationProblem {Kind::Whitespace, {}}},
        {"a b", std::nullopt, AbbreviationProblem {Kind::Whitespace, {}}},
        {QStringLiteral("a\u00A0b"), std::nullopt, AbbreviationProblem {Kind::Whitespace, {}}},
        {QStringLiteral("a\r\nb"), std::nullopt, AbbreviationProblem {Kind::Whitespace, {}}},
        {QStringLiteral("e\u0301"), std::nullopt, AbbreviationProblem {Kind::TooShort, {}}},
        {";sig", std::nullopt, AbbreviationProblem {Kind::Taken, "Signature"}},
        {";sig", QStringLiteral("abc"), std::nullopt},
        {";SIG", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AbbreviationRules::validateAbbreviation(c.abbreviation, c.excluded, list), c.problem)
            << c.abbreviation.toStdString();
}

TEST(AbbreviationRule, UniqueAbbreviationsAndDigits)
{
    const QSet<QString> inUse {";sig", ";sig2", ";x9", ";p99"};
    const struct
    {
        QString from;
        QString to;
    } cases[] = {
        {";sig", ";sig3"},
        {";x9", ";x10"},
        {";a09", ";a10"},
        {";p99", ";p100"},
        {"", ""},
        {QString(32, 'z'), ""},
        {QStringLiteral("\u0661"), QStringLiteral("\u06612")}, // only ASCII digits count
    };
    for (const auto& c : cases)
        EXPECT_EQ(AbbreviationRules::uniqueAbbreviation(c.from, inUse), c.to) << c.from.toStdString();
    for (const auto& [digits, next] : {std::pair {"9", "10"}, {"19", "20"}, {"0099", "0100"}, {"999", "1000"}})
        EXPECT_EQ(AbbreviationRules::incrementDigits(digits), next);
}

} // namespace

// Plain ASCII abbreviations skip splitting into characters; the shape rule must come out as the full check's.
TEST(AbbreviationRule, ShapeRuleAgreesWithTheFullCheck)
{
    const QString cases[] = {
        QStringLiteral(";a"),          QStringLiteral("a"),           QStringLiteral(";a b"),
        QStringLiteral(";a\tb"),       QStringLiteral(";a\r\n"),      QStringLiteral("\r\n"),
        QStringLiteral(";\x0B;"),      QString(32, QLatin1Char('x')), QString(33, QLatin1Char('x')),
        QStringLiteral(";e\u0301"),    QStringLiteral("e\u0301"),     QStringLiteral(";\u00A0x"),
        QStringLiteral(";\U0001F600"), QStringLiteral("\U0001F600"),
    };
    for (const QString& abbreviation : cases) {
        const bool fullCheck = AbbreviationRules::validateAbbreviation(abbreviation, std::nullopt, {}).has_value();
        EXPECT_EQ(AbbreviationRules::breaksShapeRule(abbreviation), fullCheck) << abbreviation.toStdString();
    }
}
