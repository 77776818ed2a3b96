#include "app/DesktopNotices.h"

#include "support/FakeDesktopNotifications.h"

#include <gtest/gtest.h>

#include <optional>

using namespace zv;
using namespace zv::test;
using Cause = DesktopNotices::Cause;

namespace {

DesktopNotifications::Notice notice(const char* summary)
{
    return {QString::fromUtf8(summary), QStringLiteral("body")};
}

struct DesktopNoticesTest : ::testing::Test
{
    // The summaries shown, each with the summary of the notification it replaced ("" for a new one).
    QStringList shown() const
    {
        QStringList list;
        for (qsizetype i = 0; i < desktop.shown.size(); ++i) {
            const auto& s = desktop.shown[i];
            QString replaced;
            for (qsizetype j = 0; j < i; ++j) {
                if (s.replaces && desktop.shown[j].id == s.replaces)
                    replaced = desktop.shown[j].notice.summary;
            }
            list.append(replaced.isEmpty() ? s.notice.summary
                                           : s.notice.summary + QStringLiteral(" in place of ") + replaced);
        }
        return list;
    }

    FakeDesktopNotifications desktop;
    DesktopNotices notices {&desktop};
};

} // namespace

// Each cause keeps one notification: the same occurrence is told once however often it comes, another one takes
// the place of the cause's notification, and a cause that ended tells its next occurrence again.
TEST_F(DesktopNoticesTest, OneNotificationPerCause)
{
    const struct
    {
        const char* name;
        std::function<void()> steps;
        QStringList shown;
    } cases[] = {
        {"the same occurrence again and again",
         [this] {
             for (int copy = 0; copy < 5; ++copy)
                 notices.tell(Cause::ClipboardHistoryStopped, QStringLiteral("locked"), notice("locked"));
         },
         {"locked"}},
        {"another occurrence of the cause",
         [this] {
             notices.tell(Cause::ClipboardHistoryStopped, QStringLiteral("locked"), notice("locked"));
             notices.tell(Cause::ClipboardHistoryStopped, QStringLiteral("refused"), notice("refused"));
             notices.tell(Cause::ClipboardHistoryStopped, QStringLiteral("refused"), notice("refused"));
         },
         {"locked", "refused in place of locked"}},
        {"the cause ended and came back",
         [this] {
             notices.tell(Cause::ClipboardHistoryStopped, QStringLiteral("locked"), notice("locked"));
             notices.end(Cause::ClipboardHistoryStopped);
             notices.tell(Cause::ClipboardHistoryStopped, QStringLiteral("locked"), notice("locked again"));
         },
         {"locked", "locked again in place of locked"}},
        {"causes of their own",
         [this] {
             notices.tell(Cause::ClipboardHistoryStopped, QStringLiteral("locked"), notice("locked"));
             notices.tell(Cause::ImportDone, QStringLiteral("1"), notice("imported"));
             notices.tell(Cause::UpdateAvailable, QStringLiteral("2.1"), notice("update"));
             notices.tell(Cause::ImportDone, QStringLiteral("2"), notice("imported again"));
         },
         {"locked", "imported", "update", "imported again in place of imported"}},
        {"ending a cause that told nothing", [this] { notices.end(Cause::ImportDone); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.shown.clear();
        for (const Cause cause : {Cause::ClipboardHistoryStopped, Cause::UpdateAvailable, Cause::ImportDone})
            notices.end(cause);
        c.steps();
        EXPECT_EQ(shown(), c.shown);
    }
}

// Where the desktop has no notification server the caller hears so, to tell it another way.
TEST_F(DesktopNoticesTest, CallerLearnsWhetherTheDesktopShowedIt)
{
    std::optional<bool> told;
    notices.tell(Cause::ImportDone, QStringLiteral("1"), notice("imported"), [&told](bool shown) { told = shown; });
    EXPECT_EQ(told, true);

    desktop.server = false;
    told.reset();
    notices.tell(Cause::ImportDone, QStringLiteral("2"), notice("imported"), [&told](bool shown) { told = shown; });
    EXPECT_EQ(told, false);

    DesktopNotices none(nullptr);
    told.reset();
    none.tell(Cause::ImportDone, QStringLiteral("1"), notice("imported"), [&told](bool shown) { told = shown; });
    EXPECT_EQ(told, false);
}

TEST_F(DesktopNoticesTest, ClickReachesTheCauseOfTheNotification)
{
    QStringList clicked;
    notices.tell(Cause::UpdateAvailable, QStringLiteral("2.1"), notice("update"), {},
                 [&clicked] { clicked.append(QStringLiteral("update")); });
    notices.tell(Cause::ImportDone, QStringLiteral("1"), notice("imported"), {},
                 [&clicked] { clicked.append(QStringLiteral("import")); });
    desktop.click(desktop.shown.first().id);
    desktop.click(99);
    EXPECT_EQ(clicked, QStringList {"update"});
}
