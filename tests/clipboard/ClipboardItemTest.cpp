#include "clipboard/ClipboardItem.h"
#include "core/Defaults.h"
#include "preferences/Preferences.h"

#include <gtest/gtest.h>

#include <QUuid>

using namespace zv;

namespace {

ClipboardItem sampleItem()
{
    ClipboardItem item;
    item.id = QStringLiteral("0F8E4C1A-1B2C-4D5E-8F90-A1B2C3D4E5F6");
    item.date = Date::fromSeconds(ClipboardItem::referenceDateOffset + 700000000.25);
    item.kind = ClipboardItem::Kind::RichText;
    item.text = QStringLiteral("héllo");
    item.fileCount = 0;
    item.hash = QString(64, QLatin1Char('a'));
    item.byteSize = 42;
    return item;
}

QByteArray objectText(const QString& kind, const QString& extra = {})
{
    return QStringLiteral(R"([{"id":"0F8E4C1A-1B2C-4D5E-8F90-A1B2C3D4E5F6","date":700000000.25,"kind":"%1",)"
                          R"("text":"héllo","fileCount":0,"pinned":false,"hash":"%2","byteSize":42%3}])")
        .arg(kind, QString(64, QLatin1Char('a')), extra)
        .toUtf8();
}

} // namespace

TEST(ClipboardItem, WritesNoPathsKeyWhenAbsentAndReadsNullAsAbsent)
{
    const ClipboardItem item = sampleItem();
    const QByteArray encoded = ClipboardItem::encodeList({item});
    EXPECT_FALSE(encoded.contains("paths"));
    EXPECT_TRUE(encoded.contains("700000000.25")) << "dates count from 2001";
    for (const QString& extra : {QString(), QStringLiteral(R"(,"paths":null)"), QStringLiteral(R"(,"other":1)")}) {
        SCOPED_TRACE(extra.toStdString());
        const auto decoded = ClipboardItem::decodeList(objectText(QStringLiteral("rich_text"), extra));
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->size(), 1u);
        EXPECT_EQ(decoded->front(), item);
    }
}

TEST(ClipboardItem, RoundTripsFilesWithPaths)
{
    ClipboardItem item = sampleItem();
    item.kind = ClipboardItem::Kind::Files;
    item.fileCount = 2;
    item.pinned = true;
    item.paths = QStringLiteral("/x/a.txt\n/x/b.txt");
    const auto decoded = ClipboardItem::decodeList(ClipboardItem::encodeList({item, sampleItem()}));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, (std::vector<ClipboardItem> {item, sampleItem()}));
}

TEST(ClipboardItem, AnInvalidElementFailsTheWholeIndex)
{
    const struct
    {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"unknown kind", objectText(QStringLiteral("Text"))},
        {"case name instead of raw value", objectText(QStringLiteral("richText"))},
        {"paths of the wrong type", objectText(QStringLiteral("text"), QStringLiteral(R"(,"paths":3)"))},
        {"not an array", R"({"id":1})"},
        {"no UUID", objectText(QStringLiteral("text")).replace("0F8E4C1A-1B2C", "0F8E4C1A-XXXX")},
        {"fractional count", objectText(QStringLiteral("text")).replace("\"fileCount\":0", "\"fileCount\":0.5")},
        {"missing hash", objectText(QStringLiteral("text")).replace("\"hash\"", "\"hush\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray twoElements = c.text;
        if (twoElements.startsWith('['))
            twoElements.insert(1, ClipboardItem::encodeList({sampleItem()}).mid(1).chopped(1) + ",");
        EXPECT_FALSE(ClipboardItem::decodeList(twoElements));
    }
}

// An item's id is read as QUuid reads a text of 36 characters, and kept in its upper-case form.
TEST(ClipboardItem, ReadsIdsAsQUuidDoes)
{
    const QString ids[] = {
        QStringLiteral("0F8E4C1A-1B2C-4D5E-8F90-A1B2C3D4E5F6"),
        QStringLiteral("0f8e4c1a-1b2c-4d5e-8f90-a1b2c3d4e5f6"),
        QStringLiteral("00000000-0000-0000-0000-000000000000"),
        QStringLiteral("00000000-0000-0000-0000-000000000001"),
        QStringLiteral("0F8E4C1A-1B2C-4D5E-8F90-A1B2C3D4E5FG"),
        QStringLiteral("0F8E4C1A+1B2C-4D5E-8F90-A1B2C3D4E5F6"),
        QStringLiteral("{F8E4C1A-1B2C-4D5E-8F90-A1B2C3D4E5F6"),
        QStringLiteral("0F8E4C1A1B2C4D5E8F90A1B2C3D4E5F6"),
        QStringLiteral("0F8E4C1A-1B2C-4D5E-8F90-A1B2C3D4E5F\u0661"),
        QStringLiteral("{0F8E4C1A-1B2C-4D5E-8F90-A1B2C3D4E5F6}"),
    };
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        QByteArray text = objectText(QStringLiteral("text"));
        text.replace("0F8E4C1A-1B2C-4D5E-8F90-A1B2C3D4E5F6", id.toUtf8());
        const auto items = ClipboardItem::decodeList(text);
        const QUuid uuid = QUuid::fromString(id);
        if (id.size() != 36 || uuid.isNull()) {
            EXPECT_FALSE(items);
            continue;
        }
        ASSERT_TRUE(items);
        ASSERT_EQ(items->size(), 1u);
        EXPECT_EQ(items->front().id, uuid.toString(QUuid::WithoutBraces).toUpper());
    }
}

TEST(ClipboardItem, KindFromRawValueIsExact)
{
    EXPECT_EQ(ClipboardItem::kindFromRawValue(QStringLiteral("rich_text")), ClipboardItem::Kind::RichText);
    EXPECT_EQ(ClipboardItem::kindFromRawValue(QStringLiteral("files")), ClipboardItem::Kind::Files);
    EXPECT_FALSE(ClipboardItem::kindFromRawValue(QStringLiteral("Text")));
    EXPECT_FALSE(ClipboardItem::kindFromRawValue(QStringLiteral("richText")));
}

TEST(ClipboardItem, SearchTextAddsThePathsOfFiles)
{
    ClipboardItem item = sampleItem();
    item.text = QStringLiteral("a.txt, b.txt");
    EXPECT_EQ(item.searchText(), QStringLiteral("a.txt, b.txt"));
    item.paths = QStringLiteral("/x/a.txt\n/x/b.txt");
    EXPECT_EQ(item.searchText(), QStringLiteral("a.txt, b.txt\n/x/a.txt\n/x/b.txt"));
}

TEST(ClipboardKeepRule, LabelsAndOptions)
{
    EXPECT_EQ(keepRuleLabel(ClipboardKeepRule::days(1)), QStringLiteral("Items from the last day"));
    EXPECT_EQ(keepRuleLabel(ClipboardKeepRule::items(50)), QStringLiteral("Last 50 items"));
    EXPECT_NE(ClipboardKeepRule::items(50), ClipboardKeepRule::days(50));
    EXPECT_FALSE(ClipboardKeepRule::days(50).isAllowed());
    EXPECT_FALSE(ClipboardKeepRule::items(60).isAllowed());
}
