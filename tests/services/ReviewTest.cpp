#include "services/Review.h"
#include "ServicesRig.h"
#include "support/FakeMachineId.h"
#include "support/WaitUntil.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::LoopbackHttpServer;
using test::waitUntil;
using Field = ReviewForm::Field;
using Kind = ReviewForm::Outcome::Kind;

const QByteArray kPath = "/api/v1/reviews";
const QString kGoodText = QStringLiteral("Saves me an hour every single week.");

class ReviewTest : public ::testing::Test, protected test::ServicesRig
{
protected:
    ReviewTest() { fill(); }
    void fill()
    {
        review.setRating(4);
        review.setName(QStringLiteral("  Ana\tB. "));
        review.setText(QStringLiteral("\n  ") + kGoodText + QStringLiteral("  \n"));
    }
    ReviewForm::Outcome sendAndWait(const QString& version = QStringLiteral("1.3"),
                                    std::optional<QString> lang = QStringLiteral("de"))
    {
        std::optional<ReviewForm::Outcome> outcome;
        EXPECT_TRUE(review.send(version, OsVersion {12, 4, 1}, lang, [&](auto o) { outcome = o; }));
        EXPECT_TRUE(review.isSending());
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }, 10000));
        EXPECT_FALSE(review.isSending());
        return outcome.value_or(ReviewForm::Outcome {});
    }

    test::FakeMachineId machine {QStringLiteral("abcdef")};
    Review review {InstallCount::Deps {transport, clock, clock, defaults, &machine}, environment()};
};

TEST_F(ReviewTest, PostsTheNormalisedFormWithSortedKeys)
{
    server.route(kPath, LoopbackHttpServer::Response {201, {}});
    EXPECT_EQ(sendAndWait(), (ReviewForm::Outcome {Kind::Sent, std::nullopt}));
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.header("accept"), "application/json");
    const QByteArray number = InstallCount::hashedID(QStringLiteral("zivadari"), QStringLiteral("abcdef")).toLatin1();
    EXPECT_EQ(request.body,
              R"({"install":")" + number +
                  R"(","lang":"de","name":"Ana B.","os":"12.4.1","platform":"linux","product":"zivadari",)"
                  R"("rating":4,"text":"Saves me an hour every single week.","version":"1.3"})");
}

TEST_F(ReviewTest, VersionIsCutAndALongOrEmptyLanguageLeftOut)
{
    server.route(kPath, LoopbackHttpServer::Response {400, R"({"field":"rating"})"});
    const struct
    {
        std::optional<QString> lang;
        bool sent;
    } cases[] = {
        {QStringLiteral("0123456789"), true},
        {QStringLiteral("0123456789a"), false},
        {QString(), false},
        {std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang.value_or(QStringLiteral("none")).toStdString());
        sendAndWait(QStringLiteral("1234567890123456789012345"), c.lang);
        const QJsonObject body = QJsonDocument::fromJson(server.requests().back().body).object();
        EXPECT_EQ(body.value(QLatin1String("version")).toString(), u"12345678901234567890");
        EXPECT_EQ(body.contains(QLatin1String("lang")), c.sent);
        EXPECT_TRUE(body.value(QLatin1String("rating")).isDouble());
    }
}

TEST_F(ReviewTest, RepliesMapToOutcomes)
{
    const struct
    {
        const char* name;
        LoopbackHttpServer::Response response;
        ReviewForm::Outcome outcome;
        bool reviewed;
    } cases[] = {
        {"200", {200, {}}, {Kind::Sent, std::nullopt}, true},
        {"409", {409, {}}, {Kind::AlreadySent, std::nullopt}, true},
        {"429", {429, {}}, {Kind::TooMany, std::nullopt}, false},
        {"400 text", {400, R"({"field":"text"})"}, {Kind::Invalid, Field::Text}, false},
        {"400 lang", {400, R"({"field":"lang"})"}, {Kind::Invalid, Field::Lang}, false},
        {"400 unknown", {400, R"({"field":"Text"})"}, {Kind::Invalid, std::nullopt}, false},
        {"400 not json", {400, "nope"}, {Kind::Invalid, std::nullopt}, false},
        {"400 empty", {400, {}}, {Kind::Invalid, std::nullopt}, false},
        {"404", {404, {}}, {Kind::Unreachable, std::nullopt}, false},
        {"500", {500, {}}, {Kind::Unreachable, std::nullopt}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.remove(QStringLiteral("reviewSent"));
        fill();
        server.route(kPath, c.response);
        EXPECT_EQ(sendAndWait(), c.outcome);
        EXPECT_EQ(review.outcome(), c.outcome);
        EXPECT_EQ(review.reviewSent(), c.reviewed);
        EXPECT_EQ(defaults.boolValue(QStringLiteral("reviewSent")).value_or(false), c.reviewed);
        // A review that reached the site clears the form; any other outcome keeps what was written.
        EXPECT_EQ(review.rating(), c.reviewed ? 0 : 4);
        EXPECT_EQ(review.text().isEmpty(), c.reviewed);
    }
}

TEST_F(ReviewTest, NoAnswerIsUnreachable)
{
    server.route(kPath, LoopbackHttpServer::Response::held());
    std::optional<ReviewForm::Outcome> outcome;
    review.send(QStringLiteral("1"), {}, std::nullopt, [&](auto o) { outcome = o; });
    ASSERT_TRUE(waitUntil([&] { return server.count(kPath) == 1; }, 10000));
    clock.advance(20);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, Kind::Unreachable);
    EXPECT_EQ(review.message(), u"127.0.0.1 could not be reached. Please try again later; what you wrote stays here.");
}

TEST_F(ReviewTest, NothingIsSentOnceReviewedWhileSendingOrWhenInvalid)
{
    server.route(kPath, LoopbackHttpServer::Response::held());
    EXPECT_TRUE(review.send(QStringLiteral("1"), {}, std::nullopt));
    EXPECT_FALSE(review.canSend());
    EXPECT_FALSE(review.send(QStringLiteral("1"), {}, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return server.count(kPath) == 1; }, 10000));
    clock.advance(20);
    EXPECT_TRUE(review.canSend());
    review.setReviewSent(true);
    EXPECT_FALSE(review.send(QStringLiteral("1"), {}, std::nullopt));
    review.setReviewSent(false);
    review.setRating(0);
    EXPECT_FALSE(review.send(QStringLiteral("1"), {}, std::nullopt));
    waitUntil([] { return false; }, 20);
    EXPECT_EQ(server.count(kPath), 1);
}

TEST_F(ReviewTest, InvalidFieldIsTheFirstFailingInOrder)
{
    review.setRating(0);
    review.setName(QString());
    review.setText(QString());
    EXPECT_EQ(review.invalidField(), Field::Rating);
    review.setRating(6);
    EXPECT_EQ(review.invalidField(), Field::Rating);
    review.setRating(5);
    EXPECT_EQ(review.invalidField(), Field::Name);
    review.setName(QStringLiteral("Al"));
    EXPECT_EQ(review.invalidField(), Field::Text);
    review.setText(kGoodText);
    EXPECT_EQ(review.invalidField(), std::nullopt);
}

TEST_F(ReviewTest, ReviewSentNotifiesOnEveryAssignment)
{
    int notified = 0;
    QObject::connect(&review, &Review::reviewSentChanged, [&] { ++notified; });
    review.setReviewSent(true);
    review.setReviewSent(true);
    EXPECT_EQ(notified, 2);
    int ratings = 0;
    QObject::connect(&review, &Review::ratingChanged, [&] { ++ratings; });
    review.setRating(4);
    review.setRating(3);
    EXPECT_EQ(ratings, 1);
}

TEST_F(ReviewTest, HelpAddressIsTheSupportPageReviewsSection)
{
    EXPECT_EQ(review.helpURL().toString(), u"https://zivadari.example/de/support#reviews");
}

TEST(ReviewForm, NameRules)
{
    const QString zwj = QString(QChar(0x200D));
    const struct
    {
        const char* name;
        QString input;
        bool valid;
        QString normalized;
    } cases[] = {
        {"spaces around one letter", QStringLiteral("  a "), false, QStringLiteral("a")},
        {"two letters padded", QStringLiteral("  ab  "), true, QStringLiteral("ab")},
        {"tab and line break inside", QStringLiteral("Ana\t\nB."), true, QStringLiteral("Ana B.")},
        {"60 scalars", QString(60, u'x'), true, QString(60, u'x')},
        {"61 scalars", QString(61, u'x'), false, QString(61, u'x')},
        {"zero-width joiner", QStringLiteral("ab") + zwj + QStringLiteral("cd"), false, {}},
        {"zero-width space", QStringLiteral("ab") + QChar(0x200B), false, {}},
        {"bell", QStringLiteral("ab") + QChar(7), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReviewForm::isValidName(c.input), c.valid);
        if (!c.normalized.isEmpty()) {
            EXPECT_EQ(ReviewForm::normalizedName(c.input), c.normalized);
        }
    }
    // A flag is two scalars: 30 flags are 60.
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
    QString flags;
    for (int i = 0; i < 30; ++i)
        flags += flag;
    EXPECT_TRUE(ReviewForm::isValidName(flags));
    EXPECT_FALSE(ReviewForm::isValidName(flags + u'x'));
}

TEST(ReviewForm, TextRulesCountScalarsAfterTrimming)
{
    EXPECT_TRUE(ReviewForm::isValidText(QString(20, u'x')));
    EXPECT_FALSE(ReviewForm::isValidText(QString(19, u'x')));
    EXPECT_TRUE(ReviewForm::isValidText(QString(800, u'x')));
    EXPECT_FALSE(ReviewForm::isValidText(QString(801, u'x')));
    EXPECT_FALSE(ReviewForm::isValidText(QStringLiteral(" \n ") + QString(19, u'x') + QStringLiteral("\n\n")));
    EXPECT_TRUE(ReviewForm::isValidText(QStringLiteral(" \n ") + QString(800, u'x') + QStringLiteral("\n\n")));
    // e with a separate combining accent counts two.
    EXPECT_TRUE(ReviewForm::isValidText(QString(10, u'e') + QString(10, QChar(0x0301))));
}

TEST(ReviewForm, FieldsByKeyAndMessages)
{
    EXPECT_EQ(ReviewForm::field(QStringLiteral("os")), Field::Os);
    EXPECT_EQ(ReviewForm::field(QStringLiteral("OS")), std::nullopt);
    const QString host = QStringLiteral("zivadari.example");
    using O = ReviewForm::Outcome;
    EXPECT_EQ(ReviewForm::message(std::nullopt, host), std::nullopt);
    EXPECT_EQ(ReviewForm::message(O {Kind::Sent, {}}, host), std::nullopt);
    EXPECT_EQ(ReviewForm::message(O {Kind::Invalid, Field::Rating}, host), u"Choose 1 to 5 stars.");
    EXPECT_EQ(ReviewForm::message(O {Kind::Invalid, Field::Name}, host),
              u"The name to show must be 2 to 60 characters, on one line.");
    EXPECT_EQ(ReviewForm::message(O {Kind::Invalid, Field::Text}, host), u"The review must be 20 to 800 characters.");
    EXPECT_EQ(ReviewForm::message(O {Kind::Invalid, Field::Lang}, host),
              u"zivadari.example did not accept the review (lang). Please try again later.");
    EXPECT_EQ(ReviewForm::message(O {Kind::Invalid, std::nullopt}, host),
              u"zivadari.example did not accept the review (?). Please try again later.");
    EXPECT_EQ(ReviewForm::message(O {Kind::TooMany, {}}, host),
              u"Too many reviews were sent from this network. Please try again later; what you wrote stays here.");
}

} // namespace
} // namespace zv
