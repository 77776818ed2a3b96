#include "platform/wayland/DataControlPasteboard.h"

#include "support/FakeSelectionChannel.h"

#include <gtest/gtest.h>

using namespace zv;
using zv::test::FakeSelectionChannel;
namespace type = zv::pasteboard_type;

namespace {

PasteboardItem plain(const QByteArray& text)
{
    return {{type::PlainText, text}};
}

// The pasteboard over a channel the test plays the desktop's part of, started with `atStart` on the clipboard.
struct Rig
{
    explicit Rig(const QList<PasteboardItem>& atStart = {})
    {
        auto owned = std::make_unique<FakeSelectionChannel>();
        channel = owned.get();
        pasteboard = std::make_unique<DataControlPasteboard>(std::move(owned));
        QObject::connect(pasteboard.get(), &Pasteboard::changed, [this] { ++notices; });
        channel->report(atStart);
    }

    FakeSelectionChannel* channel = nullptr;
    std::unique_ptr<DataControlPasteboard> pasteboard;
    int notices = 0;
};

} // namespace

TEST(DataControlPasteboard, WhatTheClipboardHeldAtTheStartIsReadableButNoChange)
{
    Rig rig({plain("before")});
    EXPECT_EQ(rig.pasteboard->changeCount(), 0);
    EXPECT_EQ(rig.notices, 0);
    EXPECT_EQ(rig.pasteboard->string(), "before");
}

TEST(DataControlPasteboard, EachCopyElsewhereCountsOnceWithItsContent)
{
    Rig rig;
    const QList<PasteboardItem> copy {{{type::PlainText, "hi"}, {type::Html, "<b>hi</b>"}}};
    rig.channel->report(copy);
    EXPECT_EQ(rig.pasteboard->changeCount(), 1);
    EXPECT_EQ(rig.notices, 1);
    EXPECT_EQ(rig.pasteboard->items(), copy);
    EXPECT_EQ(rig.pasteboard->string(), "hi");

    // An emptied clipboard (the copying application quit) is a change too.
    rig.channel->report({});
    EXPECT_EQ(rig.pasteboard->changeCount(), 2);
    EXPECT_EQ(rig.pasteboard->string(), std::nullopt);
}

TEST(DataControlPasteboard, OwnWriteCountsOnceAndItsEchoIsNoCopy)
{
    Rig rig;
    const PasteboardItem own {{type::PlainText, "mine"}, {type::Transient, {}}};
    rig.pasteboard->write({own});
    ASSERT_EQ(rig.channel->writes.size(), 1);
    EXPECT_EQ(rig.channel->writes[0].first, QList<PasteboardItem> {own});
    EXPECT_EQ(rig.pasteboard->changeCount(), 1);
    EXPECT_EQ(rig.pasteboard->items(), QList<PasteboardItem> {own});

    rig.channel->echoLastWrite();
    EXPECT_EQ(rig.pasteboard->changeCount(), 1);
    EXPECT_EQ(rig.notices, 1);
    // The markers stay with our own content: the history skips it by them.
    EXPECT_EQ(rig.pasteboard->items(), QList<PasteboardItem> {own});

    rig.pasteboard->clear();
    EXPECT_EQ(rig.channel->writes.last().first, QList<PasteboardItem> {});
    EXPECT_EQ(rig.pasteboard->changeCount(), 2);
    EXPECT_TRUE(rig.pasteboard->items().isEmpty());
}

// A paste of our content is seen when the pasting application asks for it: the restore of the previous content waits
// for that.
TEST(DataControlPasteboard, ContentIsTakenWhenTheLatestWriteIsAskedFor)
{
    Rig rig;
    QStringList taken;
    rig.pasteboard->write({plain("older")});
    rig.pasteboard->write({{{type::PlainText, "paste"}, {type::Html, "<b>paste</b>"}}});
    rig.pasteboard->whenContentTaken([&](const QString& type) { taken.append(type); });
    rig.channel->request(1, "text/plain");
    rig.channel->request(2, "x-kde-passwordManagerHint");
    EXPECT_TRUE(taken.isEmpty()) << "an older write, or the hint alone, is no paste of this one";
    rig.channel->request(2, "text/html");
    rig.channel->request(2, "text/plain;charset=utf-8");
    EXPECT_EQ(taken, QStringList {type::Html});
}

// The desktop orders the copies: one it had before our latest write was replaced by that write, one after it
// replaced the write.
TEST(DataControlPasteboard, CopiesCountInTheDesktopsOrderAroundOwnWrites)
{
    Rig rig;
    rig.pasteboard->write({plain("first write")});
    rig.pasteboard->write({plain("second write")});
    rig.channel->report({plain("copied before the second write")}, 0, 1);
    EXPECT_EQ(rig.pasteboard->changeCount(), 2);
    EXPECT_EQ(rig.pasteboard->string(), "second write");

    rig.channel->echoLastWrite();
    rig.channel->report({plain("copied after it")}, 0, 2);
    EXPECT_EQ(rig.pasteboard->changeCount(), 3);
    EXPECT_EQ(rig.pasteboard->string(), "copied after it");
}
