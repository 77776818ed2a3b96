#include "clipboard/ClipboardHistoryStore.h"
#include "clipboard/BinaryPropertyList.h"
#include "platform/openssl/OpenSslCrypto.h"
#include "support/FakeCrypto.h"
#include "support/FakeKeychain.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

using namespace zv;
using namespace zv::test;

namespace {

const Date now = Date::fromSeconds(1'800'000'000);

// Counts the seals, so a test can tell whether the index was written.
class CountingCipher final : public ClipboardCipher
{
public:
    CountingCipher(Crypto& crypto, QByteArray key, int* seals)
        : m_inner(crypto, std::move(key))
        , m_seals(seals)
    { }
    std::optional<QByteArray> seal(const QByteArray& plaintext) override
    {
        ++*m_seals;
        return m_inner.seal(plaintext);
    }
    std::optional<QByteArray> open(const QByteArray& sealed) override { return m_inner.open(sealed); }

private:
    AESClipboardCipher m_inner;
    int* m_seals;
};

int modeOf(const QString& path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    return int(info.st_mode & 07777);
}

ClipboardCapture textCapture(const QString& text)
{
    return *ClipboardCapture::make({PasteboardItem {{pasteboard_type::PlainText, text.toUtf8()}}});
}

class StoreTest : public ::testing::Test
{
protected:
    QString folder() const { return dir.file(QStringLiteral("state/Clipboard History")); }
    std::unique_ptr<ClipboardHistoryStore> makeStore(const QByteArray& storeKey,
                                                     ClipboardHistoryStore::Limits limits = {})
    {
        return std::make_unique<ClipboardHistoryStore>(
            folder(), std::make_unique<CountingCipher>(crypto, storeKey, &seals), limits);
    }
    ClipboardHistoryStore& store()
    {
        if (!m_store)
            m_store = makeStore(key);
        return *m_store;
    }
    ClipboardItem record(const QString& text, Date date = now, bool pinned = false)
    {
        std::optional<ClipboardItem> item = store().add(textCapture(text), date);
        EXPECT_TRUE(item);
        if (pinned)
            store().setPinned(item->id, true);
        return *item;
    }
    std::unique_ptr<ClipboardHistoryStore> reopened(const QByteArray& withKey,
                                                    ClipboardHistoryStore::Limits limits = {})
    {
        auto other = makeStore(withKey, limits);
        other->load();
        return other;
    }
    qint64 sizeOf(const QString& name) const { return QFileInfo(folder() + QLatin1Char('/') + name).size(); }
    // Writes `bytes` sealed under `withKey` as the file `name` of the folder, as an earlier run left it.
    void writeSealed(const QString& name, const QByteArray& bytes, const QByteArray& withKey)
    {
        QDir().mkpath(folder());
        QFile file(folder() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(*AESClipboardCipher(crypto, withKey).seal(bytes));
    }
    QStringList texts() const
    {
        QStringList out;
        for (const ClipboardItem& item : m_store->items())
            out.append(item.text);
        return out;
    }
    QStringList filesInFolder() const { return QDir(folder()).entryList(QDir::Files | QDir::NoDotAndDotDot); }

    TempDir dir;
    FakeCrypto crypto;
    QByteArray key = QByteArray(32, 'k');
    int seals = 0;
    std::unique_ptr<ClipboardHistoryStore> m_store;
};

} // namespace

TEST_F(StoreTest, RecordingTheSameContentMovesItsItemToTheTop)
{
    const ClipboardItem first = record(QStringLiteral("one"), now, true);
    record(QStringLiteral("two"));
    const QStringList filesBefore = filesInFolder();
    const std::optional<ClipboardItem> again = store().add(textCapture(QStringLiteral("one")), now.plus(60));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, first.id);
    EXPECT_TRUE(again->pinned);
    EXPECT_EQ(again->date, now.plus(60));
    EXPECT_EQ(texts(), (QStringList {"one", "two"}));
    EXPECT_EQ(filesInFolder(), filesBefore) << "no new payload file";
}

TEST_F(StoreTest, AFailedPayloadWriteRecordsNothing)
{
    record(QStringLiteral("kept"));
    crypto.failSeal = true;
    EXPECT_FALSE(store().add(textCapture(QStringLiteral("lost")), now));
    crypto.failSeal = false;
    EXPECT_EQ(texts(), QStringList {"kept"});

    // A folder that cannot be made.
    QFile blocker(dir.file(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    ClipboardHistoryStore blocked(dir.file(QStringLiteral("blocked/history")),
                                  std::make_unique<AESClipboardCipher>(crypto, key));
    EXPECT_FALSE(blocked.add(textCapture(QStringLiteral("x")), now));
    EXPECT_TRUE(blocked.items().empty());
}

TEST_F(StoreTest, ReloadsWhatItWrote)
{
    record(QStringLiteral("a"));
    record(QStringLiteral("b"), now.plus(1), true);
    const auto other = reopened(key);
    EXPECT_EQ(other->items(), store().items());
    EXPECT_EQ(other->payload(store().items().front().id), (ClipboardPayload {{{pasteboard_type::PlainText, "b"}}}));
}

TEST_F(StoreTest, AnUnreadableIndexIsAnEmptyHistoryAndIsSetAsideBeforeTheNextSave)
{
    const struct
    {
        const char* name;
        std::function<void(const QString& indexPath)> damage;
        QByteArray keyToOpen;
    } cases[] = {
        {"changed byte",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             QByteArray bytes = file.readAll();
             bytes[20] = char(bytes[20] ^ 1);
             file.seek(0);
             file.write(bytes);
         },
         key},
        {"another key", [](const QString&) {}, QByteArray(32, 'o')},
        {"shorter than 28 bytes",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QByteArray(27, 'x'));
         },
         key},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        m_store.reset();
        const ClipboardItem old = record(QStringLiteral("old"));
        const QString index = folder() + QStringLiteral("/index");
        c.damage(index);
        QFile damaged(index);
        ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
        const QByteArray damagedBytes = damaged.readAll();

        m_store = reopened(c.keyToOpen);
        EXPECT_TRUE(m_store->items().empty());
        record(QStringLiteral("new"));

        const QStringList asides = QDir(folder()).entryList({QStringLiteral("index (unreadable*")}, QDir::Files);
        ASSERT_EQ(asides.size(), 1);
        QFile aside(folder() + QLatin1Char('/') + asides.front());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), damagedBytes) << "the old index is kept as it was";
        EXPECT_TRUE(QFileInfo::exists(folder() + QLatin1Char('/') + old.id)) << "its payload files stay";
        EXPECT_EQ(texts(), QStringList {"new"});
        EXPECT_EQ(reopened(c.keyToOpen)->items().size(), 1u) << "the new index is readable";
    }
}

TEST_F(StoreTest, ItemsWhosePayloadIsMissingAreLeftOutAtLoad)
{
    const ClipboardItem gone = record(QStringLiteral("gone"));
    record(QStringLiteral("here"));
    QFile::remove(folder() + QLatin1Char('/') + gone.id);
    m_store = reopened(key);
    EXPECT_EQ(texts(), QStringList {"here"});
}

TEST_F(StoreTest, AnUnreadablePayloadRemovesItsItemOnlyWhenItIsGoneOrDoesNotOpen)
{
    const struct
    {
        const char* name;
        std::function<void(const QString& payloadPath, ClipboardCipher& cipher)> damage;
        bool itemRemoved;
    } cases[] = {
        {"file missing", [](const QString& path, ClipboardCipher&) { QFile::remove(path); }, true},
        {"does not open with the key",
         [](const QString& path, ClipboardCipher&) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QByteArray(64, 'z'));
         },
         true},
        {"opens but is no list of maps",
         [](const QString& path, ClipboardCipher& cipher) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(*cipher.seal("bplist00 but not really"));
         },
         false},
        {"cannot be read (a folder in its place)",
         [](const QString& path, ClipboardCipher&) {
             QFile::remove(path);
             QDir().mkpath(path);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        m_store.reset();
        const ClipboardItem item = record(QStringLiteral("content"), now, true);
        const QString path = folder() + QLatin1Char('/') + item.id;
        AESClipboardCipher cipher(crypto, key);
        c.damage(path, cipher);
        const int sealsBefore = seals;
        EXPECT_FALSE(store().payload(item.id));
        EXPECT_EQ(store().items().empty(), c.itemRemoved);
        EXPECT_EQ(seals > sealsBefore, c.itemRemoved) << "the index is saved when the item goes";
        EXPECT_EQ(reopened(key)->items().empty(), c.itemRemoved);
    }
}

TEST_F(StoreTest, PrunesUnpinnedItemsByTheRule)
{
    const struct
    {
        const char* name;
        int pinned;
        int unpinned;
        std::function<Date(int index)> dateOf; // index 0 is the newest
        ClipboardKeepRule rule;
        int expectedUnpinned;
        bool saves;
    } cases[] = {
        {"items(10) over 15", 3, 15, [](int) { return now; }, ClipboardKeepRule::items(10), 10, true},
        {"items(10) on exactly 10", 3, 10, [](int) { return now; }, ClipboardKeepRule::items(10), 10, false},
        {"days(1) keeps exactly one day", 0, 2, [](int i) { return now.plus(i == 0 ? -86400.0 : -86401.0); },
         ClipboardKeepRule::days(1), 1, true},
        {"days(30) caps at 1000", 0, 1200, [](int) { return now; }, ClipboardKeepRule::days(30), 1000, true},
        {"items beyond the cap", 0, 1005, [](int) { return now; }, ClipboardKeepRule::items(5000), 1000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ClipboardItem> items;
        for (int i = 0; i < c.pinned + c.unpinned; ++i) {
            ClipboardItem item;
            item.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            item.pinned = i < c.pinned;
            item.date = item.pinned ? now.plus(-1e7) : c.dateOf(i - c.pinned);
            item.text = QString::number(i);
            item.hash = item.text;
            items.push_back(item);
        }
        // Written straight as an index with payload files, as an earlier run would have left them.
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        AESClipboardCipher cipher(crypto, key);
        for (const ClipboardItem& item : items) {
            QFile payload(folder() + QLatin1Char('/') + item.id);
            ASSERT_TRUE(payload.open(QIODevice::WriteOnly));
        }
        QFile index(folder() + QStringLiteral("/index"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write(*cipher.seal(ClipboardItem::encodeList(items)));
        index.close();

        m_store = reopened(key);
        ASSERT_EQ(m_store->items().size(), items.size());
        const int sealsBefore = seals;
        m_store->prune(c.rule, now);
        int pinnedLeft = 0;
        int unpinnedLeft = 0;
        for (const ClipboardItem& item : m_store->items())
            (item.pinned ? pinnedLeft : unpinnedLeft)++;
        EXPECT_EQ(pinnedLeft, c.pinned);
        EXPECT_EQ(unpinnedLeft, c.expectedUnpinned);
        EXPECT_EQ(seals > sealsBefore, c.saves);
        EXPECT_EQ(filesInFolder().size(), size_t(c.pinned + c.expectedUnpinned + 1)) << "pruned payloads deleted";
        if (c.expectedUnpinned > 0) {
            EXPECT_EQ(m_store->items()[c.pinned].text, QString::number(c.pinned)) << "the newest are kept";
        }
    }
}

TEST_F(StoreTest, ClearAndPinSaveOnlyWhenTheyShould)
{
    const ClipboardItem pinned = record(QStringLiteral("pinned"), now, true);
    int before = seals;
    store().setPinned(pinned.id, true);
    EXPECT_EQ(seals, before) << "pinning a pinned item saves nothing";

    store().clearUnpinned();
    EXPECT_GT(seals, before) << "clearing saves even when nothing goes";
    EXPECT_EQ(texts(), QStringList {"pinned"});

    record(QStringLiteral("loose"));
    store().clearUnpinned();
    EXPECT_EQ(texts(), QStringList {"pinned"});
    EXPECT_EQ(filesInFolder().size(), 2) << "index and the pinned payload";
}

TEST_F(StoreTest, SearchIgnoresCaseDiacriticsAndWidth)
{
    record(QStringLiteral("say HELLO to the\nWORLD"));
    record(QStringLiteral("other"), now.plus(1), true);
    record(QStringLiteral("ｆｕｌｌ width"), now.plus(2));
    record(QStringLiteral("hello only"), now.plus(3));

    const auto found = store().search(QStringLiteral("hello wörld"));
    ASSERT_EQ(found.recent.size(), 1u);
    EXPECT_EQ(found.recent.front().text, QStringLiteral("say HELLO to the\nWORLD"));
    EXPECT_TRUE(found.pinned.empty());

    EXPECT_EQ(store().search(QStringLiteral("full")).recent.size(), 1u);

    const auto all = store().search(QStringLiteral(" \t\u00a0 "));
    ASSERT_EQ(all.pinned.size(), 1u);
    EXPECT_EQ(all.pinned.front().text, QStringLiteral("other"));
    EXPECT_EQ(all.recent.size(), 3u);
    EXPECT_EQ(all.recent.front().text, QStringLiteral("hello only")) << "newest first";
}

// A text of megabytes is searched within its first part only: folding all of it took seconds per search.
TEST_F(StoreTest, SearchLooksIntoTheFirstPartOfALongText)
{
    const qsizetype limit = ClipboardHistoryStore::maxSearchedLength;
    record(QString(limit - 10, QLatin1Char('a')) + QStringLiteral(" early ") + QString(limit, QLatin1Char('b')) +
           QStringLiteral(" late"));
    EXPECT_EQ(store().search(QStringLiteral("early")).recent.size(), 1u);
    EXPECT_TRUE(store().search(QStringLiteral("late")).recent.empty());
}

// Copies of megabytes each: the index keeps the beginning of each text, the payload all of it.
TEST_F(StoreTest, TheIndexKeepsTheBeginningOfEachTextAndThePayloadAllOfIt)
{
    const qsizetype cut = ClipboardHistoryStore::indexedTextLength;
    // A character outside the basic plane across the cut is left out whole, not halved.
    const QString across = QString(cut - 1, QLatin1Char('a')) + QStringLiteral("\U0001F600") + QStringLiteral("tail");
    const ClipboardItem item = record(across);
    EXPECT_EQ(item.text, QString(cut - 1, QLatin1Char('a')));
    EXPECT_EQ(store().payload(item.id), (ClipboardPayload {{{pasteboard_type::PlainText, across.toUtf8()}}}));

    for (int i = 0; i < 20; ++i)
        record(QString::number(i) + QString(4 * cut, QLatin1Char('x')), now.plus(i + 1));
    EXPECT_LT(sizeOf(QStringLiteral("index")), 21 * (cut + 1000)) << "the index holds no whole text";
    const auto other = reopened(key);
    ASSERT_EQ(other->items().size(), 21u);
    EXPECT_EQ(other->items().front().text, QStringLiteral("19") + QString(cut - 2, QLatin1Char('x')));
}

// An index written while the index kept whole texts can outgrow the limit of what is read: it, or the index an
// earlier run set aside for it, comes back whole, with texts cut, and is written again within the limit; the
// payloads it names stay, and the set-aside index goes.
TEST_F(StoreTest, AnIndexWithWholeTextsThatOutgrewTheLimitComesBack)
{
    const ClipboardHistoryStore::Limits limits {20'000, 10'000'000};
    const qsizetype cut = ClipboardHistoryStore::indexedTextLength;
    const struct
    {
        const char* name;
        QString fileName;
    } cases[] = {
        {"the index", QStringLiteral("index")},
        {"an index set aside", QStringLiteral("index (unreadable 20261216-101500)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        m_store.reset();
        std::vector<ClipboardItem> whole;
        for (int i = 0; i < 6; ++i) {
            ClipboardItem item = record(QString::number(i) + QString(2 * cut, QLatin1Char('w')), now.plus(i), i == 0);
            item.text = QString::number(i) + QString(2 * cut, QLatin1Char('w'));
            item.pinned = i == 0;
            whole.insert(whole.begin(), item);
        }
        QFile::remove(folder() + QStringLiteral("/index"));
        writeSealed(c.fileName, ClipboardItem::encodeList(whole), key);
        ASSERT_GT(sizeOf(c.fileName), limits.index);

        m_store = reopened(key, limits);
        ASSERT_EQ(m_store->items().size(), 6u);
        EXPECT_EQ(m_store->items().back().text, QStringLiteral("0") + QString(cut - 1, QLatin1Char('w')));
        EXPECT_TRUE(m_store->items().back().pinned) << "pinned ones too";
        EXPECT_LE(sizeOf(QStringLiteral("index")), limits.index + 6 * cut) << "written again with cut texts";
        EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("index (*")}, QDir::Files), QStringList {});
        EXPECT_EQ(m_store->payload(m_store->items().front().id),
                  (ClipboardPayload {{{pasteboard_type::PlainText, whole.front().text.toUtf8()}}}));
        EXPECT_EQ(reopened(key, limits)->items().size(), 6u);
    }
}

// A set-aside index that opens but holds no list of items, or is too large to be read at all, can never be read:
// it goes, and the payloads no readable index names go with the leftovers. One under another key waits for it.
TEST_F(StoreTest, ASetAsideIndexThatCanNeverBeReadGoesWithThePayloadsOnlyItNamed)
{
    const ClipboardHistoryStore::Limits limits {20'000, 40'000};
    const struct
    {
        const char* name;
        QByteArray bytes;
        QByteArray sealedWith;
        bool goes;
    } cases[] = {
        {"opens but is no list of items", "[{\"id\": 1}]", key, true},
        {"larger than any index of ours", QByteArray(50'000, ' ') + "[]", key, true},
        {"sealed under another key", "[]", QByteArray(32, 'o'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        m_store.reset();
        const ClipboardItem kept = record(QStringLiteral("kept"));
        const QString orphan = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        writeSealed(orphan, bplist::write({{{pasteboard_type::PlainText, "lost"}}}), key);
        const QString aside = QStringLiteral("index (unreadable 20261216-101500)");
        writeSealed(aside, c.bytes, c.sealedWith);

        m_store = reopened(key, limits);
        m_store->removeLeftovers();
        EXPECT_EQ(texts(), QStringList {"kept"});
        EXPECT_NE(QFileInfo::exists(folder() + QLatin1Char('/') + aside), c.goes);
        EXPECT_NE(QFileInfo::exists(folder() + QLatin1Char('/') + orphan), c.goes);
        EXPECT_TRUE(QFileInfo::exists(folder() + QLatin1Char('/') + kept.id));
    }
}

TEST_F(StoreTest, FoldersAreOwnerOnlyAndFilesToo)
{
    const ClipboardItem item = record(QStringLiteral("private"));
    for (const QString& path : {folder(), QFileInfo(folder()).absolutePath()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(modeOf(path), 0700);
    }
    for (const QString& name : {QStringLiteral("index"), item.id}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(modeOf(folder() + QLatin1Char('/') + name), 0600);
    }
}

// The history's files are read like every other file: a FIFO, a device or a link never holds up the program, and
// the history stays usable.
TEST_F(StoreTest, FilesThatAreNoPlainFileAreNeverOpened)
{
    const struct
    {
        const char* name;
        std::function<void(const QString& path)> replace;
    } cases[] = {
        {"a FIFO", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        {"a link to an endless device", [](const QString& path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        m_store.reset();
        const ClipboardItem item = record(QStringLiteral("kept"));
        const QString payloadPath = folder() + QLatin1Char('/') + item.id;
        QFile::remove(payloadPath);
        c.replace(payloadPath);
        EXPECT_FALSE(store().payload(item.id));
        EXPECT_EQ(texts(), QStringList {"kept"}) << "no plain file: the item waits for one";

        const QString index = folder() + QStringLiteral("/index");
        QFile::remove(index);
        c.replace(index);
        m_store = reopened(key);
        EXPECT_TRUE(m_store->items().empty());
        record(QStringLiteral("after"));
        EXPECT_EQ(reopened(key)->items().size(), 1u);
    }
}

// A kill during a write leaves temporary files, and one between a payload's write and the index's leaves a
// payload no item names: the next start removes them (a younger temporary file may be a write under way).
TEST_F(StoreTest, WhatKilledWritesLeftIsRemovedAtStartAndAtEachPrune)
{
    const ClipboardItem kept = record(QStringLiteral("kept"));
    const QString orphan = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-120);
    auto leave = [&](const QString& name, const QDateTime& changed) {
        QFile file(folder() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("left");
        file.flush();
        ASSERT_TRUE(file.setFileTime(changed, QFileDevice::FileModificationTime));
    };
    leave(QStringLiteral(".index.a1B2c3"), old);
    leave(QStringLiteral(".") + kept.id + QStringLiteral(".Zz9Yy8"), old);
    leave(QStringLiteral(".index.young1"), QDateTime::currentDateTimeUtc());
    leave(orphan, old);
    leave(QStringLiteral("notes.txt"), old);
    m_store = reopened(key);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 7) << "reading removes nothing";
    m_store->removeLeftovers();
    EXPECT_EQ(texts(), QStringList {"kept"});
    QStringList expected {"index", kept.id, ".index.young1", "notes.txt"};
    QStringList left = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
    std::sort(expected.begin(), expected.end());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, expected);

    leave(orphan, old);
    leave(QStringLiteral(".index.b4C5d6"), old);
    m_store->prune(ClipboardKeepRule::items(10), now);
    EXPECT_FALSE(QFileInfo::exists(folder() + QLatin1Char('/') + orphan));
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/.index.b4C5d6")));
}

// Another 32-byte key answered for a while (a restored keyring, another collection first): the history it could
// not open comes back, with its items, once the key it was sealed under is read again.
TEST_F(StoreTest, AHistorySetAsideUnderAnotherKeyComesBackWithItsKey)
{
    record(QStringLiteral("first"));
    record(QStringLiteral("second"), now.plus(1));
    const QByteArray other(32, 'o');

    m_store = reopened(other);
    EXPECT_TRUE(m_store->items().empty());
    record(QStringLiteral("under the other key"), now.plus(2));

    m_store = reopened(key);
    EXPECT_EQ(texts(), (QStringList {"second", "first"}));
    EXPECT_EQ(m_store->payload(m_store->items().front().id),
              (ClipboardPayload {{{pasteboard_type::PlainText, "second"}}}));
    EXPECT_EQ(reopened(key)->items().size(), 2u);

    m_store = reopened(other);
    EXPECT_EQ(texts(), QStringList {"under the other key"}) << "and the other way round";
}

// An existing folder open to others is closed; a link is refused, with the reason, and nothing is written there.
TEST_F(StoreTest, TheFolderMustBeTheUsersOwnAndPrivate)
{
    QDir().mkpath(folder());
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0777), 0);
    record(QStringLiteral("closed"));
    EXPECT_EQ(modeOf(folder()), 0700);
    EXPECT_EQ(reopened(key)->items().size(), 1u);

    const QString elsewhere = dir.file(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    ClipboardHistoryStore linked(dir.file(QStringLiteral("linked")), std::make_unique<AESClipboardCipher>(crypto, key));
    ASSERT_TRUE(QFile::link(elsewhere, dir.file(QStringLiteral("linked"))));
    linked.load();
    EXPECT_FALSE(linked.unavailableReason().isEmpty());
    EXPECT_FALSE(linked.add(textCapture(QStringLiteral("not here")), now));
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    EXPECT_TRUE(store().unavailableReason().isEmpty());
}

TEST(SealedFile, IsNonceCiphertextAndTagUnderTheKey)
{
    TempDir dir;
    OpenSslCrypto crypto;
    const QByteArray key = *crypto.randomBytes(32);
    ClipboardHistoryStore store(dir.path(), std::make_unique<AESClipboardCipher>(crypto, key));
    const ClipboardPayload payload {{{pasteboard_type::PlainText, "the copied words"}}};
    const std::optional<ClipboardItem> item = store.add(*ClipboardCapture::make(payload), Date::fromSeconds(1));
    ASSERT_TRUE(item);

    QFile file(dir.file(item->id));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray sealed = file.readAll();
    const QByteArray plist = bplist::write(payload);
    ASSERT_EQ(sealed.size(), 12 + plist.size() + 16);
    EXPECT_FALSE(sealed.contains("the copied words"));
    EXPECT_EQ(crypto.open(key, sealed), plist);

    // Each part matters: the nonce, any ciphertext byte, the tag, and the key.
    for (qsizetype at : {qsizetype(0), qsizetype(12), sealed.size() - 1}) {
        QByteArray changed = sealed;
        changed[at] = char(changed[at] ^ 0x01);
        EXPECT_FALSE(crypto.open(key, changed)) << "byte " << at;
    }
    EXPECT_FALSE(crypto.open(*crypto.randomBytes(32), sealed));
    EXPECT_FALSE(crypto.open(key, sealed.left(27)));
    EXPECT_NE(crypto.seal(key, plist)->left(12), crypto.seal(key, plist)->left(12)) << "a fresh nonce per seal";
    EXPECT_EQ(crypto.sha256("abc").toHex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(ClipboardKey, IsReplacedOnlyWhenAbsentOrOfTheWrongLength)
{
    const QString service = AESClipboardCipher::defaultService;
    const QString account = AESClipboardCipher::account;
    const struct
    {
        const char* name;
        std::optional<QByteArray> stored;
        bool keychainFails;
        bool writeFails;
        bool expectKey;
        bool expectNewKey;
    } cases[] = {
        {"a 32-byte item is the key", QByteArray(32, 's'), false, false, true, false},
        {"no item: a new key", std::nullopt, false, false, true, true},
        {"16 bytes: a new key", QByteArray(16, 's'), false, false, true, true},
        {"keychain error: no key, nothing touched", QByteArray(32, 's'), true, false, false, false},
        {"the new key cannot be stored", std::nullopt, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeKeychain keychain;
        FakeCrypto crypto;
        if (c.stored)
            keychain.items.insert({service, account}, *c.stored);
        keychain.failing = c.keychainFails;
        keychain.failWrites = c.writeFails;
        const std::optional<QByteArray> key = AESClipboardCipher::loadOrCreateKey(keychain, crypto, service);
        EXPECT_EQ(key.has_value(), c.expectKey);
        if (c.keychainFails) {
            EXPECT_EQ(keychain.writes + keychain.removes, 0);
            EXPECT_EQ(keychain.items.value({service, account}), *c.stored);
        }
        if (key) {
            EXPECT_EQ(key->size(), 32);
            EXPECT_EQ(keychain.items.value({service, account}), *key);
            EXPECT_EQ(c.expectNewKey, !c.stored || *key != *c.stored);
        }
        if (c.expectNewKey) {
            EXPECT_EQ(keychain.labels.value({service, account}), QStringLiteral("Lumeno Zivadari clipboard history"));
        }
    }
}
