#include "platform/network/QtHttpTransport.h"
#include "support/LoopbackHttpServer.h"
#include "support/ManualScheduler.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <optional>

namespace zv {
namespace {

using test::LoopbackHttpServer;
using test::ManualScheduler;
using test::waitUntil;
using Error = HttpReply::Error;

class HttpTransportTest : public ::testing::Test
{
protected:
    std::optional<HttpReply> fetch(HttpRequest request)
    {
        std::optional<HttpReply> reply;
        transport.send(std::move(request), [&](HttpReply r) { reply = std::move(r); });
        EXPECT_TRUE(waitUntil([&] { return reply.has_value(); }, 10000));
        return reply;
    }
    HttpRequest get(const QByteArray& path)
    {
        HttpRequest r;
        r.url = server.url(path);
        return r;
    }

    ManualScheduler scheduler;
    LoopbackHttpServer server;
    QtHttpTransport transport {scheduler};
};

TEST_F(HttpTransportTest, AnyHttpStatusIsAnAnswerWithItsBody)
{
    server.route("/ok", LoopbackHttpServer::Response {200, "hello"});
    server.route("/broken", LoopbackHttpServer::Response {500, "oops"});
    const auto ok = fetch(get("/ok"));
    EXPECT_EQ(ok->error, Error::None);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, "hello");
    const auto broken = fetch(get("/broken"));
    EXPECT_EQ(broken->error, Error::None);
    EXPECT_EQ(broken->status, 500);
    EXPECT_EQ(broken->body, "oops");
}

TEST_F(HttpTransportTest, SendsMethodHeadersAndBody)
{
    server.route("/post", LoopbackHttpServer::Response {201, {}});
    HttpRequest r = get("/post");
    r.method = "POST";
    r.headers = {{"Content-Type", "application/json"}};
    r.body = R"({"a":1})";
    EXPECT_EQ(fetch(r)->status, 201);
    ASSERT_EQ(server.requests().size(), 1);
    const auto& seen = server.requests().front();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.header("content-type"), "application/json");
    EXPECT_EQ(seen.body, R"({"a":1})");
    EXPECT_TRUE(seen.header("cookie").isEmpty());
}

TEST_F(HttpTransportTest, KeepsNoCookiesBetweenRequests)
{
    server.route("/set", LoopbackHttpServer::Response {200, "", {{"Set-Cookie", "track=1; Path=/"}}});
    fetch(get("/set"));
    fetch(get("/set"));
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(server.requests().back().header("cookie").isEmpty());
}

TEST_F(HttpTransportTest, AnswerPastTheSizeLimitFails)
{
    server.route("/big", LoopbackHttpServer::Response {200, QByteArray(5000, 'x')});
    HttpRequest r = get("/big");
    r.maxBytes = 4999;
    EXPECT_EQ(fetch(r)->error, Error::TooLarge);
    r.maxBytes = 5000;
    EXPECT_EQ(fetch(r)->body.size(), 5000);
}

// A streamed body is handed on in pieces no larger than the transport's buffer, however fast it arrives: Qt
// holds no more of it than that.
TEST_F(HttpTransportTest, StreamsChunksInsteadOfKeepingTheBody)
{
    const qint64 size = 8 * QtHttpTransport::streamBufferBytes + 100;
    server.route("/file", LoopbackHttpServer::Response {200, QByteArray(size, 'z')});
    QByteArray streamed;
    qint64 largest = 0;
    HttpRequest r = get("/file");
    r.maxBytes = size;
    r.onChunk = [&](const QByteArray& chunk) {
        streamed += chunk;
        largest = std::max(largest, qint64(chunk.size()));
    };
    const auto reply = fetch(r);
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(reply->body.isEmpty());
    EXPECT_EQ(streamed, QByteArray(size, 'z'));
    EXPECT_LE(largest, QtHttpTransport::streamBufferBytes);
}

TEST_F(HttpTransportTest, SilentServerTimesOutOnTheSchedulerClock)
{
    server.route("/silent", LoopbackHttpServer::Response::held());
    std::optional<HttpReply> reply;
    HttpRequest r = get("/silent");
    r.timeout = 20;
    transport.send(r, [&](HttpReply got) { reply = got; });
    ASSERT_TRUE(waitUntil([&] { return server.count("/silent") == 1; }, 10000));
    scheduler.advance(19.9);
    EXPECT_FALSE(reply);
    scheduler.advance(0.2);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->error, Error::Timeout);
}

// Each byte is progress and re-arms the time-out, but the request as a whole still ends at its deadline.
TEST_F(HttpTransportTest, TricklingServerEndsAtTheDeadline)
{
    server.route("/trickle", LoopbackHttpServer::Response::partial(QByteArray(1000, 't'), 1));
    std::optional<HttpReply> reply;
    qint64 received = 0;
    HttpRequest r = get("/trickle");
    r.timeout = 20;
    r.deadline = 120;
    r.onProgress = [&](qint64 got, qint64) { received = got; };
    transport.send(r, [&](HttpReply got) { reply = got; });
    ASSERT_TRUE(waitUntil([&] { return received == 1; }, 10000));
    for (int second = 10; second < 120; second += 10) {
        scheduler.advance(10);
        ASSERT_FALSE(reply) << "ended after " << second << " s while bytes still came";
        server.sendMore(1);
        ASSERT_TRUE(waitUntil([&] { return received == second / 10 + 1; }, 10000));
    }
    scheduler.advance(10);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->error, Error::Timeout);
}

TEST_F(HttpTransportTest, RedirectsOnlyToAllowedAddresses)
{
    server.route("/moved", LoopbackHttpServer::Response {302, "", {{"Location", "/here"}}});
    server.route("/here", LoopbackHttpServer::Response {200, "arrived"});
    server.route("/away", LoopbackHttpServer::Response {302, "", {{"Location", "http://example.com/x"}}});
    EXPECT_EQ(fetch(get("/moved"))->body, "arrived");
    EXPECT_EQ(fetch(get("/away"))->error, Error::Refused);
}

TEST_F(HttpTransportTest, RefusesPlainHttpToOtherHostsWithoutConnecting)
{
    HttpRequest r;
    r.url = QUrl(QStringLiteral("http://example.com/updates"));
    bool sameTurn = true;
    std::optional<HttpReply> reply;
    transport.send(r, [&](HttpReply got) {
        reply = got;
        EXPECT_FALSE(sameTurn);
    });
    sameTurn = false;
    ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }, 10000));
    EXPECT_EQ(reply->error, Error::Refused);
}

TEST_F(HttpTransportTest, CancelledRequestNeverAnswers)
{
    server.route("/silent", LoopbackHttpServer::Response::held());
    bool answered = false;
    const auto id = transport.send(get("/silent"), [&](HttpReply) { answered = true; });
    ASSERT_TRUE(waitUntil([&] { return server.count("/silent") == 1; }, 10000));
    transport.cancel(id);
    scheduler.advance(100);
    waitUntil([] { return false; }, 50);
    EXPECT_FALSE(answered);
}

TEST(HttpAddressPolicy, FetchesHttpsAnywhereAndHttpOnlyFromThisComputer)
{
    const struct
    {
        const char* url;
        bool fetch;
    } cases[] = {
        {"https://zivadari.example/updates/x.json", true},
        {"HTTPS://zivadari.example/", true},
        {"http://zivadari.example/", false},
        {"http://127.0.0.1:8080/x", true},
        {"http://127.1.2.3/x", true},
        {"http://localhost/x", true},
        {"http://[::1]:99/x", true},
        {"http://127.0.0.1.evil.example/x", false},
        {"http://1270.0.0.1/x", false},
        {"ftp://zivadari.example/x", false},
        {"file:///etc/passwd", false},
        {"https://user:pw@zivadari.example/", false},
        {"https:///nohost", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(HttpTransport::mayFetch(QUrl(QString::fromLatin1(c.url))), c.fetch);
    }
}

TEST(HttpAddressPolicy, NeverRedirectsFromHttpsToHttp)
{
    const QUrl secure(QStringLiteral("https://zivadari.example/a"));
    const QUrl local(QStringLiteral("http://127.0.0.1/a"));
    EXPECT_TRUE(HttpTransport::mayRedirect(secure, QUrl(QStringLiteral("https://cdn.example/b"))));
    EXPECT_FALSE(HttpTransport::mayRedirect(secure, QUrl(QStringLiteral("http://cdn.example/b"))));
    EXPECT_FALSE(HttpTransport::mayRedirect(secure, local));
    EXPECT_TRUE(HttpTransport::mayRedirect(local, QUrl(QStringLiteral("http://127.0.0.1/b"))));
    EXPECT_FALSE(HttpTransport::mayRedirect(local, QUrl(QStringLiteral("http://cdn.example/b"))));
}

} // namespace
} // namespace zv
