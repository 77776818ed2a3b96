#include "library/Placeholders.h"
#include "RichTextPrinters.h"
#include "library/RichText.h"
#include "library/RichTextPlaceholders.h"
#include "support/RichTextBuilders.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace zv;
using namespace zv::test;

namespace {

// Thursday, 5 March 2026, 09:05:07 in Berlin (CET, UTC+1).
Date insertionDate()
{
    const QDateTime utc(QDate(2026, 3, 5), QTime(8, 5, 7), QTimeZone::utc());
    return Date::fromSeconds(double(utc.toSecsSinceEpoch()));
}

Placeholders::Context context(std::optional<QString> clipboard = QStringLiteral("clip"),
                              QString locale = QStringLiteral("en_US"), QString zone = QStringLiteral("Europe/Berlin"))
{
    return {insertionDate(), std::move(clipboard), locale, zone, locale};
}

struct ExpandCase
{
    const char* name;
    QString templateText;
    QString text;
    int cursorOffset;
};

TEST(Placeholders, ExpandsPlainTemplates)
{
    const QString forty = QString(QStringLiteral("yyyy-")).repeated(8);
    const ExpandCase cases[] = {
        {"empty", "", "", 0},
        {"cursor between words", "hello{cursor}world", "helloworld", 5},
        {"cursor at the end", "hello{cursor}", "hello", 0},
        {"only the first cursor counts", "a{cursor}b{cursor}c", "abc", 2},
        {"unknown word", "{nope}", "{nope}", 0},
        {"capitalised name", "{Date}", "{Date}", 0},
        {"blanks inside", "{ date }", "{ date }", 0},
        {"unclosed", "{date", "{date", 0},
        {"empty format", "{date:}", "{date:}", 0},
        {"format of 40 characters", "{date:" + forty + "}", QString(QStringLiteral("2026-")).repeated(8), 0},
        {"format of 41 characters", "{date:" + forty + "y}", "{date:" + forty + "y}", 0},
        {"format holding a brace", "{date:{yyyy}", "{date:{yyyy}", 0},
        {"brace before a placeholder", "{{date:yyyy}}", "{2026}", 0},
        {"brace, word and blank before a placeholder", "{x {date:yyyy}", "{x 2026", 0},
        {"clipboard", "[{clipboard}]", "[clip]", 0},
        {"clipboard text is not expanded again", "{clipboard}{cursor}", "clip", 0},
        {"brace with a combining mark is no brace", "{\u0301date:yyyy}", "{\u0301date:yyyy}", 0},
        {"cursor before an emoji with skin tone", "{cursor}\U0001F44D\U0001F3FD", "\U0001F44D\U0001F3FD", 1},
        {"cursor before a CR LF pair", "{cursor}\r\n", "\r\n", 1},
        {"time prefix formats dates too", "{time:yyyy-MM-dd}", "2026-03-05", 0},
        {"cursor before a placeholder", "{cursor}{date:yyyy}", "2026", 4},
    };
    for (const ExpandCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = Placeholders::expand(c.templateText, context());
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.cursorOffset, c.cursorOffset);
    }
}

TEST(Placeholders, ClipboardWithoutTextDisappears)
{
    EXPECT_EQ(Placeholders::expand("a{clipboard}b", context(std::nullopt)).text, "ab");
}

struct DateCase
{
    QString templateText;
    QString locale;
    QString zone;
    QString expected;
};

TEST(Placeholders, FormatsDatesWithLocaleAndZone)
{
    const DateCase cases[] = {
        {"{date:yyyy-MM-dd}", "en_US", "Europe/Berlin", "2026-03-05"},
        {"{date:dd.MM.yyyy}", "de_DE", "Europe/Berlin", "05.03.2026"},
        {"{date:d MMMM yyyy}", "en_US", "Europe/Berlin", "5 March 2026"},
        {"{date:d MMMM yyyy}", "de_DE", "Europe/Berlin", "5 M\u00e4rz 2026"},
        {"{date:EEEE}", "fr_FR", "Europe/Berlin", "jeudi"},
        {"{time:HH:mm}", "en_US", "Europe/Berlin", "09:05"},
        {"{time:HH:mm}", "en_US", "America/New_York", "03:05"},
        {"{time:HH:mm:ss zzz}", "en_US", "UTC", "08:05:07 UTC"},
        {"{date:yyyy}", "th_TH", "Europe/Berlin", "2026"}, // Gregorian even where another calendar is usual
        {"{date}", "en_US", "Europe/Berlin", "3/5/26"},
        {"{date}", "de_DE", "Europe/Berlin", "05.03.26"},
        {"{time}", "de_DE", "Europe/Berlin", "09:05"},
        {"{time}", "en_US", "Asia/Tokyo", "5:05\u202fPM"},
        {"{date}", "en_US", "Pacific/Kiritimati", "3/5/26"},
        {"{date}", "en_US", "Pacific/Pago_Pago", "3/4/26"},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.templateText.toStdString() + " " + c.locale.toStdString() + " " + c.zone.toStdString());
        EXPECT_EQ(Placeholders::expand(c.templateText, context({}, c.locale, c.zone)).text, c.expected);
    }
}

TEST(Placeholders, DateAndTimeStylesFollowTheUserLocaleNotTheFormatLocale)
{
    Placeholders::Context c = context();
    c.formatLocale = QStringLiteral("de_DE");
    c.userLocale = QStringLiteral("en_US");
    EXPECT_EQ(Placeholders::expand("{date} {date:MMMM}", c).text, "3/5/26 M\u00e4rz");
}

TEST(Placeholders, DatesTakeTheTimeLocaleOfTheEnvironment)
{
    struct Case
    {
        const char* name;
        std::map<std::string, QString> environment;
        QString locale;
    };
    const Case cases[] = {
        {"LC_TIME over LANG", {{"LANG", "en_US.UTF-8"}, {"LC_TIME", "en_GB.UTF-8"}}, "en_GB"},
        {"LC_ALL over LC_TIME",
         {{"LANG", "en_US.UTF-8"}, {"LC_TIME", "en_GB.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}},
         "de_DE"},
        {"an empty LC_ALL does not count", {{"LC_ALL", ""}, {"LC_TIME", "fr_CA"}}, "fr_CA"},
        {"LANG alone", {{"LANG", "sv_SE.utf8"}}, "sv_SE"},
        {"LC_MESSAGES does not count", {{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "en_US"},
        {"modifier", {{"LC_TIME", "de_DE.ISO-8859-15@euro"}}, "de_DE"},
        {"C", {{"LC_TIME", "C"}, {"LANG", "en_GB.UTF-8"}}, "en_US_POSIX"},
        {"C.UTF-8", {{"LC_TIME", "C.UTF-8"}}, "en_US_POSIX"},
        {"nothing set", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Placeholders::timeLocale([&](const char* name) {
                      const auto it = c.environment.find(name);
                      return it == c.environment.end() ? QString() : it->second;
                  }),
                  c.locale);
    }
}

TEST(Placeholders, DateAtInsertionFollowsLcTime)
{
    struct Saved
    {
        const char* name;
        QByteArray value;
        bool set;
    };
    std::vector<Saved> saved;
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"})
        saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    qunsetenv("LC_ALL");
    qputenv("LC_TIME", "en_GB.UTF-8");
    qputenv("LANG", "en_US.UTF-8");

    // Noon in UTC is 5 March in every time zone the test may run in but the two farthest ones.
    const Date noon =
        Date::fromSeconds(double(QDateTime(QDate(2026, 3, 5), QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch()));
    const QString date = Placeholders::expand("{date}", Placeholders::currentContext(noon, {})).text;
    for (const Saved& s : saved) {
        if (s.set)
            qputenv(s.name, s.value);
        else
            qunsetenv(s.name);
    }
    EXPECT_EQ(date, "05/03/2026");
}

TEST(Placeholders, FormatLocaleTakesTheInterfaceLanguage)
{
    EXPECT_TRUE(Placeholders::locale().startsWith(QLatin1String("en")));
    EXPECT_TRUE(Placeholders::locale({QStringLiteral("de")}).startsWith(QLatin1String("de")));
}

TEST(Placeholders, TokenizerMergesNeighbouringLiterals)
{
    const auto pieces = Placeholders::tokenize("a{b}c{date:yyyy}{cursor}", context());
    const std::vector<Placeholders::Piece> expected {
        Placeholders::Literal {0, 5},
        Placeholders::Value {"2026", 5},
        Placeholders::Cursor {},
    };
    EXPECT_EQ(pieces, expected);
}

// Rich expansion

RichText rich(std::vector<Paragraph> paragraphs)
{
    RichText r;
    r.paragraphs = std::move(paragraphs);
    r.pictures[QStringLiteral("p")] = RichText::Picture {QStringLiteral("image/png"), QStringLiteral("p.png"), {}};
    return r;
}

struct RichCase
{
    const char* name;
    std::vector<Paragraph> input;
    std::vector<Paragraph> output;
    int cursorOffset;
    int plainCursorOffset; // in the plain-text form: no character for a picture, list markers spelled out
};

TEST(Placeholders, ExpandsRichText)
{
    const auto bullet = RichText::ListKind::Bullet;
    const auto number = RichText::ListKind::Number;
    const RichCase cases[] = {
        {"placeholder split over a bold and a plain run takes the bold of its brace",
         {{{}, 0, {text("x {da", true), text("te:yyyy} y")}}},
         {{{}, 0, {text("x 2026", true), text(" y")}}},
         0,
         0},
        {"caret counts letters, pictures and paragraph breaks",
         {{{}, 0, {text("a{cursor}b")}}, {{}, 0, {picture("p")}}, {{}, 0, {text("cd")}}},
         {{{}, 0, {text("ab")}}, {{}, 0, {picture("p")}}, {{}, 0, {text("cd")}}},
         6,
         5},
        {"a picture before the caret does not count",
         {{{}, 0, {text("a"), picture("p"), text("{cursor}bc")}}},
         {{{}, 0, {text("a"), picture("p"), text("bc")}}},
         2,
         2},
        {"braces around a picture are not joined",
         {{{}, 0, {text("{"), picture("p"), text("date}")}}},
         {{{}, 0, {text("{"), picture("p"), text("date}")}}},
         0,
         0},
        {"a literal keeps the styles of its source runs",
         {{{}, 0, {text("ab", true), text("c{cursor}d")}}},
         {{{}, 0, {text("ab", true), text("cd")}}},
         1,
         1},
        {"only the first cursor in any paragraph counts",
         {{bullet, 2, {text("{cursor}a")}}, {{}, 0, {text("b{cursor}c")}}},
         {{bullet, 2, {text("a")}}, {{}, 0, {text("bc")}}},
         4,
         4},
        {"a picture after the caret on the same line and the next",
         {{{}, 0, {text("See you {cursor}soon"), picture("p")}}, {{}, 0, {picture("p")}}},
         {{{}, 0, {text("See you soon"), picture("p")}}, {{}, 0, {picture("p")}}},
         7,
         5},
        {"list markers after the caret are characters of the plain text only",
         {{number, 0, {text("a{cursor}b")}}, {number, 0, {text("c")}}},
         {{number, 0, {text("ab")}}, {number, 0, {text("c")}}},
         3,
         6},
        {"an empty value adds nothing and an empty paragraph stays",
         {{{}, 0, {text("{clipboard}", true)}}, {{}, 0, {}}},
         {{{}, 0, {text("clip", true)}}, {{}, 0, {}}},
         0,
         0},
    };
    for (const RichCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RichText input = rich(c.input);
        const auto result = RichTextPlaceholders::expandingPlaceholders(input, context());
        EXPECT_EQ(result.rich.paragraphs, c.output);
        EXPECT_EQ(result.rich.pictures, input.pictures);
        EXPECT_EQ(result.cursorOffset, c.cursorOffset);
        EXPECT_EQ(result.plainCursorOffset, c.plainCursorOffset);
    }
}

TEST(Placeholders, RunGroupReportsTheCaretAsUtf16Offset)
{
    const auto group =
        RichTextPlaceholders::expandRunGroup({text("\U0001F44D{cur"), text("sor}x", true)}, context(), false);
    EXPECT_FALSE(group.noCaret);
    EXPECT_EQ(group.caret, 2);
    const std::vector<TRun> expected {text("\U0001F44D"), text("x", true)};
    EXPECT_EQ(group.runs, expected);
    EXPECT_TRUE(RichTextPlaceholders::expandRunGroup({text("{cursor}")}, context(), true).noCaret);
}

} // namespace
