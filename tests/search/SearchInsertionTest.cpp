#include "search/SearchInsertion.h"

#include "expansion/EngineRig.h"

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;

namespace {

struct InsertionRig : EngineRig
{
    InsertionRig() { accessibility.trusted = false; }
    SearchInsertion insertion {pipeline, accessibility, pasteboard, fakeExpansion(), [this] { ++permissionAsked; }};
    int permissionAsked = 0;
};

PasteboardItem textItem(const QString& text)
{
    return {{pasteboard_type::PlainText, text.toUtf8()}};
}

PasteboardItem concealedTextItem(const QString& text)
{
    PasteboardItem item = textItem(text);
    item.insert(pasteboard_type::Concealed, QByteArray());
    return item;
}

} // namespace

TEST(SearchInsertion, WithThePermissionPastesThroughThePipelineAfterTheDelay)
{
    InsertionRig rig;
    rig.accessibility.trusted = true;
    rig.preferences.setExpansionEnabled(false); // a paused expander does not stop the panel

    rig.insertion.insert(plainSnippet(";sig", "Best regards"));
    rig.scheduler.advance(0.079);
    EXPECT_TRUE(rig.poster.posted.isEmpty());
    rig.scheduler.advance(0.001);

    EXPECT_EQ(rig.poster.posted, QList<FakeKeyPoster::Posted> {FakeKeyPoster::paste()}); // nothing deleted
    EXPECT_EQ(rig.permissionAsked, 0);
}

TEST(SearchInsertion, WithoutThePermissionLeavesTheExpandedSnippetOnThePasteboard)
{
    struct Case
    {
        const char* name;
        PasteboardItem before;
        Snippet snippet;
        PasteboardItem expected;
    };
    const Case cases[] = {
        {"plain snippet with the clipboard filled in", textItem("world"), plainSnippet(";hi", "Hello {clipboard}"),
         textItem("Hello world")},
        {"concealed clipboard content stays concealed", concealedTextItem("hunter2"),
         plainSnippet(";pw", "Password: {clipboard}"), concealedTextItem("Password: hunter2")},
        {"a snippet that does not take the clipboard is an ordinary copy", concealedTextItem("hunter2"),
         plainSnippet(";x", "Nothing secret {cursor}"), textItem("Nothing secret ")},
        {"rich snippet as one item with its rich and plain forms",
         textItem("x"),
         richSnippet(";r", "Bold"),
         {{pasteboard_type::PlainText, "Bold"}, {pasteboard_type::Html, "<b>Bold</b>"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InsertionRig rig;
        rig.pasteboard.copyFromElsewhere({c.before});

        rig.insertion.insert(c.snippet);
        rig.scheduler.advance(5); // nothing is restored afterwards

        EXPECT_EQ(rig.pasteboard.items(), QList<PasteboardItem> {c.expected});
        EXPECT_FALSE(rig.pasteboard.items().front().contains(pasteboard_type::Transient));
        EXPECT_TRUE(rig.poster.posted.isEmpty());
        EXPECT_EQ(rig.permissionAsked, 1);
    }
}

TEST(SearchInsertion, FindsTheClipboardPlaceholderOnlyAsAPlaceholder)
{
    const struct
    {
        const char* text;
        bool uses;
    } cases[] = {
        {"{clipboard}", true},  {"a {date} and {clipboard} b", true}, {"clipboard", false}, {"{clip board}", false},
        {"{{clipboard}", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SearchInsertion::usesClipboard(plainSnippet(";x", QString::fromUtf8(c.text))), c.uses);
    }
}
