#include "platform/atspi/AtspiQueries.h"
#include "platform/atspi/AtspiProtocol.h"

#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>

#include <atspi/atspi-constants.h>
#include <gtest/gtest.h>

#include <functional>

using namespace zv;
using zv::test::PrivateBus;

// The numbers the queries send and read are AT-SPI's own.
constexpr bool same(long ours, long atspis)
{
    return ours == atspis;
}
static_assert(same(atspi::StateActive, ATSPI_STATE_ACTIVE) && same(atspi::StateDefunct, ATSPI_STATE_DEFUNCT) &&
              same(atspi::StateFocused, ATSPI_STATE_FOCUSED));
static_assert(same(atspi::RolePasswordText, ATSPI_ROLE_PASSWORD_TEXT) &&
              same(atspi::RoleApplication, ATSPI_ROLE_APPLICATION));
static_assert(same(atspi::GranularityLine, ATSPI_TEXT_GRANULARITY_LINE) &&
              same(atspi::CoordScreen, ATSPI_COORD_TYPE_SCREEN));
static_assert(same(atspi::MatchAll, ATSPI_Collection_MATCH_ALL) &&
              same(atspi::MatchNone, ATSPI_Collection_MATCH_NONE) &&
              same(atspi::SortCanonical, ATSPI_Collection_SORT_ORDER_CANONICAL));

namespace {

// Runs the event loop until `done` holds, for the answers of the stand-in desktop; true when done.
bool pumpUntil(const std::function<bool()>& done, int milliseconds = 10000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// The stand-in desktop (atspi/StandInDesktop.cpp) on an accessibility bus of the test's own, which the queries find
// as every AT-SPI client finds one set apart from the session's.
class AtspiQueriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isUp()) << "dbus-daemon did not start";
        qputenv("AT_SPI_BUS_ADDRESS", bus.address().toUtf8());
        QObject::connect(&desktop, &QProcess::readyReadStandardOutput, [this] {
            while (desktop.canReadLine())
                said.append(QString::fromUtf8(desktop.readLine()).trimmed());
        });
        desktop.start(QStringLiteral(ZV_ATSPI_STAND_IN), {bus.address()});
        ASSERT_TRUE(pumpUntil([this] { return said.contains(QStringLiteral("ready")); })) << "no stand-in desktop";
    }
    void TearDown() override
    {
        queries.reset();
        desktop.closeWriteChannel();
        if (!desktop.waitForFinished(5000))
            desktop.kill();
        qunsetenv("AT_SPI_BUS_ADDRESS");
    }

    // Starts the queries and waits until the registry was asked for the focus events.
    AtspiQueries& listen()
    {
        queries = std::make_unique<AtspiQueries>();
        EXPECT_TRUE(queries->isAvailable());
        EXPECT_TRUE(pumpUntil([this] { return said.contains(QStringLiteral("registered ") + atspi::FocusEvent); }));
        return *queries;
    }

    void order(const QString& line)
    {
        said.clear();
        desktop.write((line + QLatin1Char('\n')).toUtf8());
        ASSERT_TRUE(pumpUntil([this] { return said.contains(QStringLiteral("ok")); })) << line.toStdString();
    }

    PrivateBus bus;
    QProcess desktop;
    QStringList said;
    std::unique_ptr<AtspiQueries> queries;
};

// The field's text is "Hi 😀 there\nsecond line" (23 UTF-16 units, 22 code points), its caret after "Hi 😀 ":
// code point 5, UTF-16 offset 6. Character n is drawn at x = 100 + 10n, 10 wide; lines are 16 high from y = 200.
TEST_F(AtspiQueriesTest, TheFieldThatTookTheFocusAnswersInUtf16Offsets)
{
    auto& q = listen();
    order(QStringLiteral("focus field"));
    const auto field = q.focusedElement();
    ASSERT_TRUE(field);
    EXPECT_EQ(q.selectedTextRange(field), (TextRange {6, 0}));
    EXPECT_EQ(q.stringForRange(field, {0, 5}), QStringLiteral("Hi \U0001F600"));
    EXPECT_EQ(q.stringForRange(field, {20, 4}), std::nullopt) << "past the end";

    struct Case
    {
        const char* name;
        TextRange range;
        std::optional<QRectF> bounds;
    };
    const Case cases[] = {
        {"the caret: the left edge of the character after it", {6, 0}, QRectF(150, 200, 0, 16)},
        {"the caret at the end: the right edge of the last character", {23, 0}, QRectF(320, 216, 0, 16)},
        {"a range after the pair", {6, 5}, QRectF(150, 200, 50, 16)},
        {"a range past the end", {20, 4}, std::nullopt},
        {"a negative range", {4, -1}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(q.boundsForRange(field, c.range), c.bounds);
    }

    EXPECT_EQ(q.lineRangeForIndex(field, 2), (TextRange {0, 12}));
    EXPECT_EQ(q.lineRangeForIndex(field, 14), (TextRange {12, 11}));
    EXPECT_EQ(q.fontAtIndex(field, 0), (FontAttributes {12.5, QStringLiteral("Sans")}));
    EXPECT_EQ(q.windowBounds(field), QRectF(10, 20, 800, 600));
    EXPECT_FALSE(q.isPasswordFocused());
}

// An application that offers a direct connection is asked over it; once it closes, the bus carries the questions.
TEST_F(AtspiQueriesTest, ADirectConnectionCarriesTheQuestionsWhileItIsOpen)
{
    auto& q = listen();
    order(QStringLiteral("focus field"));
    const auto field = q.focusedElement();
    ASSERT_TRUE(field);
    EXPECT_EQ(q.selectedTextRange(field), (TextRange {6, 0}));
    order(QStringLiteral("peer calls"));
    EXPECT_FALSE(said.contains(QStringLiteral("peer calls 0"))) << said.join(QLatin1Char('|')).toStdString();

    order(QStringLiteral("close peers"));
    EXPECT_TRUE(q.focusedElement());
    EXPECT_EQ(q.boundsForRange(field, {6, 0}), QRectF(150, 200, 0, 16));
}

// An element that had the focus before the queries listened sent no event; it is found by asking the active window.
TEST_F(AtspiQueriesTest, AnElementFocusedBeforeListeningIsSearchedFor)
{
    order(QStringLiteral("quietly field"));
    auto& q = listen();
    const auto field = q.focusedElement();
    ASSERT_TRUE(field);
    EXPECT_EQ(q.selectedTextRange(field), (TextRange {6, 0}));
}

TEST_F(AtspiQueriesTest, ThePasswordStateFollowsTheFocusAndIsCheckedAgainOnRequest)
{
    auto& q = listen();
    order(QStringLiteral("focus secret"));
    EXPECT_TRUE(pumpUntil([&] { return q.isPasswordFocused(); }));
    order(QStringLiteral("focus field"));
    EXPECT_TRUE(pumpUntil([&] { return !q.isPasswordFocused(); }));

    // A prompt that quits on Return says nothing of its field: only asking it again tells.
    order(QStringLiteral("focus secret"));
    ASSERT_TRUE(pumpUntil([&] { return q.isPasswordFocused(); }));
    order(QStringLiteral("vanish"));
    EXPECT_TRUE(pumpUntil([&] { return !q.isPasswordFocused(); }));
}

// An application that stops answering costs each question its timeout, never more than a hand-over's wait.
TEST_F(AtspiQueriesTest, ASilentApplicationAnswersNothingWithinTheHandOver)
{
    auto& q = listen();
    order(QStringLiteral("focus field"));
    const auto field = q.focusedElement();
    ASSERT_TRUE(field);
    order(QStringLiteral("silence"));

    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(q.focusedElement());
    EXPECT_EQ(q.selectedTextRange(field), std::nullopt);
    EXPECT_LT(timer.elapsed(), 2 * AtspiQueries::HandOverTimeoutMs) << "the waits are bounded";
}

TEST(AtspiQueriesWithoutBus, AnswerNothingAndRunJobsAtOnce)
{
    qputenv("AT_SPI_BUS_ADDRESS", "unix:path=/nonexistent/zv-test-a11y-bus");
    AtspiQueries queries;
    qunsetenv("AT_SPI_BUS_ADDRESS");
    EXPECT_FALSE(queries.isAvailable());
    EXPECT_FALSE(queries.focusedElement());
    EXPECT_FALSE(queries.isPasswordFocused());
    bool ran = false;
    queries.perform([&] { ran = true; });
    EXPECT_TRUE(ran);
}

} // namespace
