#include "StoreFixture.h"

#include "core/JsonValue.h"
#include "library/format/SnippetFileWriter.h"
#include "support/ManualBackground.h"

#include <unistd.h>

using namespace zv;
using namespace zv::test;

namespace {

QByteArray pictureBytes(const char* magic, qsizetype size, char fill = 'x')
{
    QByteArray bytes(magic);
    bytes.append(QByteArray(size - bytes.size(), fill));
    return bytes;
}

QString fileNameOf(const QByteArray& bytes)
{
    return RichText::pictureName(bytes)->fileName;
}

Snippet richSnippet(std::map<QString, RichText::Picture> pictures)
{
    Snippet s;
    s.id = "RICH";
    s.abbreviation = ";rich";
    s.text = "x";
    s.rich = RichText {};
    s.rich->pictures = std::move(pictures);
    return s;
}

class Pictures : public StoreFixture
{
protected:
    void SetUp() override
    {
        store = makeStore();
        QDir().mkpath(store->pictures().folder());
    }
    QString picturePath(const QString& name) const { return QDir(store->pictures().folder()).filePath(name); }

    std::unique_ptr<SnippetStore> store;
};

TEST_F(Pictures, SameBytesAreStoredOnceAndUnsafeNamesNever)
{
    const QByteArray png = pictureBytes("\x89PNG", 100);
    EXPECT_TRUE(store->pictures().storePictures({{fileNameOf(png), png}}));
    const QDateTime written = QFileInfo(picturePath(fileNameOf(png))).lastModified();
    EXPECT_TRUE(store->pictures().storePictures({{fileNameOf(png), png}}));
    EXPECT_EQ(QFileInfo(picturePath(fileNameOf(png))).lastModified(), written);

    EXPECT_TRUE(store->pictures().storePictures({{"../escape.png", png}, {".hidden", png}, {"a\\b", png}}));
    EXPECT_EQ(QDir(store->pictures().folder()).entryList(QDir::Files | QDir::Hidden), QStringList {fileNameOf(png)});
    EXPECT_FALSE(QFile::exists(dir.file("Snippets/escape.png")));
}

// The pictures folder may come from another computer: only regular files with digest names are ever read.
TEST_F(Pictures, ReadsOnlyRegularDigestNamedFilesWithoutFollowingLinks)
{
    const QByteArray png = pictureBytes("\x89PNG", 64);
    const QByteArray secret = pictureBytes("\x89PNG", 64, 's');
    ASSERT_TRUE(store->pictures().storePictures({{fileNameOf(png), png}}));
    writeFile(dir.file("secret.png"), secret);
    writeFile(picturePath("notes.png"), secret);
    ASSERT_EQ(::symlink(QFile::encodeName(dir.file("secret.png")).constData(),
                        QFile::encodeName(picturePath(fileNameOf(secret))).constData()),
              0);

    const std::map<QString, RichText::Picture> table {
        {"good", {"image/png", fileNameOf(png), std::nullopt}},
        {"link", {"image/png", fileNameOf(secret), std::nullopt}},
        {"plain", {"image/png", QStringLiteral("notes.png"), std::nullopt}},
        {"escape", {"image/png", QStringLiteral("../secret.png"), std::nullopt}},
        {"inline", {"image/gif", std::nullopt, QByteArray("GIF89a")}},
        {"nothing", {"image/png", std::nullopt, std::nullopt}},
    };
    const auto data = store->pictures().pictureData(table);
    EXPECT_EQ(data, (std::map<QString, QByteArray> {{"good", png}, {"inline", "GIF89a"}}));

    const Snippet embedded = store->pictures().embedPictures(richSnippet(table));
    EXPECT_EQ(embedded.rich->pictures.at("good"), (RichText::Picture {"image/png", std::nullopt, png}));
    EXPECT_EQ(embedded.rich->pictures.at("link"), table.at("link"));
    EXPECT_EQ(embedded.rich->pictures.at("escape"), table.at("escape"));

    // A pictures folder that is itself a link is not read either.
    const QString elsewhere = dir.file("elsewhere");
    ASSERT_TRUE(QDir(store->pictures().folder()).rename(store->pictures().folder(), elsewhere));
    ASSERT_EQ(
        ::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(store->pictures().folder()).constData()),
        0);
    EXPECT_EQ(store->pictures().pictureData(table).count("good"), 0u);
}

TEST_F(Pictures, EmbeddedPicturesBecomeFilesWithinTheLimit)
{
    const QByteArray atLimit = pictureBytes("\x89PNG", SnippetPictures::inlinePictureLimit);
    const QByteArray overLimit = pictureBytes("\x89PNG", SnippetPictures::inlinePictureLimit + 1, 'y');
    const QByteArray jpeg = pictureBytes("\xFF\xD8\xFF", 30);
    Snippet s = richSnippet({
        {"atLimit", {"image/gif", std::nullopt, atLimit}}, // wrong type: corrected from the bytes
        {"overLimit", {"image/png", std::nullopt, overLimit}},
        {"bmp", {"image/bmp", std::nullopt, QByteArray("BM") + QByteArray(40, 'b')}},
        {"webp", {"image/webp", std::nullopt, QByteArray("RIFF....WEBP")}},
        {"jpeg", {"image/jpeg", QStringLiteral("stale.jpg"), jpeg}},
        {"byFile", {"image/png", QStringLiteral("kept.png"), std::nullopt}},
    });
    store->pictures().storeEmbeddedPictures(s);

    const std::map<QString, RichText::Picture> expected {
        {"atLimit", {"image/png", fileNameOf(atLimit), std::nullopt}},
        {"jpeg", {"image/jpeg", fileNameOf(jpeg), std::nullopt}},
        {"byFile", {"image/png", QStringLiteral("kept.png"), std::nullopt}},
    };
    EXPECT_EQ(s.rich->pictures, expected);
    EXPECT_EQ(fileBytes(picturePath(fileNameOf(atLimit))), atLimit);
    EXPECT_EQ(fileBytes(picturePath(fileNameOf(jpeg))), jpeg);
    EXPECT_FALSE(QFile::exists(picturePath(fileNameOf(overLimit))));
}

TEST_F(Pictures, CopyOnFolderChangeTakesRegularFilesAndKeepsExistingOnes)
{
    const QString target = dir.file("New/Snippet Pictures");
    writeFile(picturePath("a.png"), "old a");
    writeFile(picturePath("note.txt"), "note");
    writeFile(dir.file("private"), "private");
    ASSERT_EQ(::symlink(QFile::encodeName(dir.file("private")).constData(),
                        QFile::encodeName(picturePath("link.png")).constData()),
              0);
    writeFile(target + "/a.png", "new a");

    SnippetPictures::copyPictures(store->pictures().folder(), target);
    EXPECT_EQ(fileBytes(target + "/a.png"), "new a");
    EXPECT_EQ(fileBytes(target + "/note.txt"), "note");
    EXPECT_FALSE(QFileInfo::exists(target + "/link.png"));
    EXPECT_EQ(fileBytes(picturePath("a.png")), "old a");
}

// Starts of the application over 40 days: unreferenced picture files go after 30 days, referenced ones stay.
TEST_F(Pictures, CleanupRemovesFilesUnreferencedForThirtyDays)
{
    const QString orphan = QString(64, 'a') + ".png";
    const QString comesBack = QString(64, 'b') + ".gif";
    const QString used = QString(64, 'c') + ".jpg";
    const QString foreign[] = {"notes.txt", QString(64, 'A') + ".png", QString(64, 'd') + ".bmp"};
    for (const QString& name : {orphan, comesBack, used})
        writeFile(picturePath(name), "x");
    for (const QString& name : foreign)
        writeFile(picturePath(name), "x");

    auto libraryUsing = [&](std::vector<QString> files) {
        SnippetLibrary library;
        int n = 0;
        for (const QString& file : files) {
            Snippet s = richSnippet({{"p", {"image/png", file, std::nullopt}}});
            s.id = QString::number(++n);
            library.snippets.push_back(s);
        }
        return library;
    };
    const double day = 86400;
    struct Start
    {
        double day;
        std::vector<QString> referenced;
        std::vector<QString> remaining; // of orphan, comesBack, used
    };
    const Start starts[] = {
        {0, {used}, {orphan, comesBack, used}},
        {20, {used, comesBack}, {orphan, comesBack, used}}, // comesBack's date is forgotten
        {29.9, {used}, {orphan, comesBack, used}},
        {30, {used}, {comesBack, used}},
        {59.8, {used}, {comesBack, used}}, // 29.9 days since comesBack lost its reference
        {59.9, {}, {used}},
        {60, {}, {used}},
    };
    const Date origin = scheduler.now();
    for (const Start& start : starts) {
        scheduler.setWallClock(origin.plus(start.day * day));
        writeFile(libraryPath(), SnippetFileWriter::jsonData(libraryUsing(start.referenced), true));
        auto s = makeStore();
        s->load(false);
        for (const QString& name : {orphan, comesBack, used}) {
            const bool expected =
                std::find(start.remaining.begin(), start.remaining.end(), name) != start.remaining.end();
            EXPECT_EQ(QFile::exists(picturePath(name)), expected) << "day " << start.day << " " << name.toStdString();
        }
    }
    for (const QString& name : foreign)
        EXPECT_TRUE(QFile::exists(picturePath(name)));

    // The state: compact sorted JSON, seconds since 2001.
    const double expectedFirstSeen = origin.plus(59.9 * day).wholeSeconds().seconds - 978'307'200;
    EXPECT_EQ(fileBytes(statePath()),
              JsonValue(JsonObject {{used, JsonValue(expectedFirstSeen)}}).toJson(JsonLayout::Compact));
}

TEST_F(Pictures, CleanupKeepsPicturesOfARichFormFromANewerVersion)
{
    // Another version sharing the folder wrote a rich form this one cannot read; it keeps it verbatim, and the
    // pictures it names are still in use.
    const QString kept = QString(64, 'f') + ".png";
    writeFile(picturePath(kept), "x");
    writeFile(statePath(), "{\"" + kept.toUtf8() + "\":0}"); // first seen in 2001
    QByteArray file = R"({"zivadari": [{"id": "A", "text": "x",
        "rich": {"version": 2, "pictures": {"p": {"type": "image/png", "file": "NAME"}}}}]})";
    writeFile(libraryPath(), file.replace("NAME", kept.toUtf8()));
    makeStore()->load(false);
    EXPECT_TRUE(QFile::exists(picturePath(kept)));
}

// The start's load in the background finds the pictures a large library names beside the main thread: the clean-up
// that follows keeps them (the rich form's and a newer version's alike) and removes only the one named nowhere.
TEST_F(Pictures, CleanupAfterAStartInTheBackgroundKeepsWhatTheLibraryNames)
{
    const QString used = QString(64, 'c') + ".jpg";
    const QString newer = QString(64, 'f') + ".png";
    const QString orphan = QString(64, 'e') + ".png";
    for (const QString& name : {used, newer, orphan})
        writeFile(picturePath(name), "x");
    writeFile(statePath(), "{\"" + used.toUtf8() + "\":0,\"" + newer.toUtf8() + "\":0,\"" + orphan.toUtf8() + "\":0}");
    SnippetLibrary library;
    library.snippets.push_back(richSnippet({{"p", {"image/png", used, std::nullopt}}}));
    Snippet fromNewer;
    fromNewer.id = "NEWER";
    fromNewer.extra[QStringLiteral("rich")] =
        JsonObject {{"version", 2}, {"pictures", JsonObject {{"p", JsonObject {{"file", newer}}}}}};
    library.snippets.push_back(fromNewer);
    writeFile(libraryPath(), SnippetFileWriter::jsonData(library, true));

    test::ManualBackground background;
    auto started = makeStore();
    started->setBackground(&background);
    started->loadInBackground(false);
    EXPECT_TRUE(QFile::exists(picturePath(orphan))); // nothing is cleaned up before the library is in
    background.runAll();
    EXPECT_TRUE(QFile::exists(picturePath(used)));
    EXPECT_TRUE(QFile::exists(picturePath(newer)));
    EXPECT_FALSE(QFile::exists(picturePath(orphan)));
}

TEST_F(Pictures, CleanupDoesNothingAfterADamagedFileAndTreatsAMissingOneAsEmpty)
{
    const QString orphan = QString(64, 'e') + ".png";
    writeFile(picturePath(orphan), "x");
    writeFile(statePath(), "{\"" + orphan.toUtf8() + "\":0}"); // first seen in 2001
    writeFile(libraryPath(), "damaged");
    makeStore()->load(false);
    EXPECT_TRUE(QFile::exists(picturePath(orphan)));
    EXPECT_EQ(fileBytes(statePath()), "{\"" + orphan.toUtf8() + "\":0}");

    QFile::remove(libraryPath());
    makeStore()->load(true);
    EXPECT_FALSE(QFile::exists(picturePath(orphan)));
}

} // namespace

// A huge (sparse) file under a picture's name is refused by its size, before anything is read or reserved.
TEST_F(Pictures, PictureFilesAboveTheLimitAreNotRead)
{
    const QByteArray atLimit = pictureBytes("\x89PNG", SnippetPictures::inlinePictureLimit);
    ASSERT_TRUE(store->pictures().storePictures({{fileNameOf(atLimit), atLimit}}));
    const QString huge = QString(64, 'e') + ".png";
    writeFile(picturePath(huge), "\x89PNG");
    ASSERT_EQ(::truncate(QFile::encodeName(picturePath(huge)).constData(), 100LL * 1024 * 1024 * 1024), 0);
    const QString justAbove = QString(64, 'f') + ".png";
    writeFile(picturePath(justAbove), pictureBytes("\x89PNG", SnippetPictures::inlinePictureLimit + 1));

    const std::map<QString, RichText::Picture> table {
        {"atLimit", {"image/png", fileNameOf(atLimit), std::nullopt}},
        {"huge", {"image/png", huge, std::nullopt}},
        {"justAbove", {"image/png", justAbove, std::nullopt}},
    };
    const auto data = store->pictures().pictureData(table);
    EXPECT_EQ(data.size(), 1u);
    EXPECT_EQ(data.count("atLimit"), 1u);
    const Snippet exported = store->pictures().embedPictures(richSnippet(table));
    EXPECT_EQ(exported.rich->pictures.at("huge"), table.at("huge"));
    EXPECT_EQ(exported.rich->pictures.at("justAbove"), table.at("justAbove"));
}

// "Snippet Pictures" as a link to another folder: the clean-up deletes nothing there, however old its state.
TEST_F(Pictures, CleanupNeverDeletesThroughALinkedFolder)
{
    const QString elsewhere = dir.file("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString name = QString(64, 'a') + ".png";
    writeFile(QDir(elsewhere).filePath(name), "someone else's file");
    ASSERT_TRUE(QDir(store->pictures().folder()).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere, store->pictures().folder()));
    // A state that says the file has been unreferenced for long.
    writeFile(statePath(), JsonValue(JsonObject {{name, JsonValue(0.0)}}).toJson(JsonLayout::Compact));

    for (int start = 0; start < 2; ++start) {
        scheduler.advance(SnippetPictures::pictureGracePeriod + 1);
        auto s = makeStore();
        s->load(false);
    }
    EXPECT_EQ(fileBytes(QDir(elsewhere).filePath(name)), "someone else's file");
}
