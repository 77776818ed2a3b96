// The texts with a count read right at one and at more than one: the English table gives each its two forms.
#include "clipboard/ClipboardItem.h"
#include "clipboard/ClipboardRow.h"
#include "library/SnippetImportExport.h"
#include "preferences/SettingsSync.h"

#include <gtest/gtest.h>

#include <functional>

namespace zv::test {

TEST(PluralTexts, ReadRightAtOneAndTwo)
{
    struct Case
    {
        const char* name;
        std::function<QString(int)> text;
        const char* one;
        const char* two;
    };
    const auto files = [](int n) {
        ClipboardItem item;
        item.kind = ClipboardItem::Kind::Files;
        item.fileCount = n;
        return ClipboardRow::kindLabel(item);
    };
    // Qt's C locale (LANG=C) is English too.
    const auto minutesAgo = [](int n) {
        const Date now = Date::fromSeconds(1'700'000'000);
        return SettingsSync::relativeDateText(now.plus(-60.0 * n), now, QStringLiteral("C"));
    };
    const Case cases[] = {
        {"keep days", [](int n) { return keepRuleLabel(ClipboardKeepRule::days(n)); }, "Items from the last day",
         "Items from the last 2 days"},
        {"keep items", [](int n) { return keepRuleLabel(ClipboardKeepRule::items(n)); }, "Last 1 item", "Last 2 items"},
        {"files", files, "1 file", "2 files"},
        {"imported", SnippetImportExport::importResultMessage, "1 snippet imported", "2 snippets imported"},
        {"left out", [](int n) { return SnippetImportExport::importSkippedText(n); },
         "1 was left out because its abbreviation is already used.",
         "2 were left out because their abbreviation is already used."},
        {"minutes ago", minutesAgo, "1 minute ago", "2 minutes ago"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text(1), QString::fromUtf8(c.one));
        EXPECT_EQ(c.text(2), QString::fromUtf8(c.two));
    }
}

} // namespace zv::test
