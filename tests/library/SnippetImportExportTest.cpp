#include "StoreFixture.h"

#include "core/JsonValue.h"
#include "library/LibraryMerge.h"
#include "library/format/SnippetFileWriter.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThreadPool>
#include <QTimer>

using namespace zv;
using namespace zv::test;

namespace {

class ImportExport : public StoreFixture
{
protected:
    void SetUp() override
    {
        store = makeStore();
        store->load(false);
    }
    void set(std::vector<Snippet> snippets, std::vector<SnippetGroup> groups = {})
    {
        SnippetLibrary library;
        library.snippets = std::move(snippets);
        library.groups = std::move(groups);
        store->setLibrary(library);
        store->save(true);
    }
    static QByteArray fileWith(std::vector<Snippet> snippets, std::vector<SnippetGroup> groups = {})
    {
        SnippetLibrary library;
        library.snippets = std::move(snippets);
        library.groups = std::move(groups);
        return SnippetFileWriter::jsonData(library, false);
    }

    // The counts of an import of a library file holding `bytes` that worked; nothing when it failed.
    std::optional<ImportResult> imported(const QByteArray& bytes)
    {
        const QString path = dir.file(QStringLiteral("import.json"));
        writeFile(path, bytes);
        const ImportReport report = importFile(path);
        return report.ok ? std::optional(report.result) : std::nullopt;
    }
    // The counts of an import of the CSV file `name`.csv holding `bytes`.
    ImportResult importedCsv(const QByteArray& bytes, const QString& name)
    {
        const QString path = dir.file(name + QStringLiteral(".csv"));
        writeFile(path, bytes);
        const ImportReport report = importFile(path);
        EXPECT_TRUE(report.ok);
        return report.result;
    }

    // Imports the file as the File menu does and waits for the report, which comes through the event loop.
    ImportReport importFile(const QString& path)
    {
        std::optional<ImportReport> report;
        store->importFile(path, [&](const ImportReport& r) { report = r; });
        waitFor(report);
        return report.value_or(ImportReport {});
    }
    static void waitFor(const std::optional<ImportReport>& report)
    {
        EXPECT_TRUE(test::waitUntil([&] { return report.has_value(); }, 30'000));
    }

    std::unique_ptr<SnippetStore> store;
};

TEST_F(ImportExport, ReimportingAnExportChangesNothing)
{
    const Date t = store->now();
    set({makeSnippet("A", ";a", t), makeSnippet("B", ";b", t)}, {{"G", "Group", t, {}}});
    const SnippetLibrary before = store->library();
    EXPECT_EQ(imported(store->exportData(std::nullopt)), (ImportResult {0, 0, {}}));
    EXPECT_EQ(store->library(), before);
}

TEST_F(ImportExport, ImportAddsNewAndNewerSnippetsByTheAbbreviationRule)
{
    const Date t = store->now();
    Snippet kept = makeSnippet("Keep", ";keep", t);
    set({kept, makeSnippet("Old", ";old", t)}, {{"G", "Mine", t, {}}});
    store->deleteSnippets({"BACK"});

    Snippet newer = makeSnippet("OLD", ";old", t.plus(5), "newer");
    Snippet sameDate = makeSnippet("KEEP", ";keep", t, "ignored");
    Snippet inGroup = makeSnippet("N1", ";n1", t);
    inGroup.group = "g";
    const QByteArray bytes = fileWith(
        {
            newer,
            sameDate,
            inGroup,
            makeSnippet("N2", ";keep", t), // taken
            makeSnippet("N3", "x", t), // too short
            makeSnippet("N4", "a b", t), // white space
            makeSnippet("N5", ";dup", t),
            makeSnippet("N6", ";dup", t), // taken by the one before
            makeSnippet("N7", "", t),
            makeSnippet("N8", "", t),
            makeSnippet("BACK", ";back", t),
        },
        {{"G", "Theirs", t, {}}, {"H", "New", t, {}}});

    EXPECT_EQ(imported(bytes), (ImportResult {5, 4, {";keep", "x", "a b", ";dup"}}));
    const SnippetLibrary& lib = store->library();
    EXPECT_EQ(lib.snippets[1].id, "Old");
    EXPECT_EQ(lib.snippets[1].text, "newer");
    EXPECT_EQ(lib.snippets[0], kept);
    EXPECT_EQ(lib.snippet("N1")->group, "G");
    EXPECT_EQ(lib.groups.size(), 2u);
    EXPECT_EQ(lib.groups[0].name, "Mine");
    EXPECT_TRUE(lib.snippet("N7") && lib.snippet("N8") && lib.snippet("BACK"));
    EXPECT_TRUE(lib.deleted.empty());
    EXPECT_TRUE(LibraryMerge::sameContent(decoded(fileBytes(libraryPath())), lib));

    const SnippetLibrary before = store->library();
    EXPECT_EQ(imported("[not a library"), std::nullopt);
    EXPECT_EQ(store->library(), before);
}

TEST_F(ImportExport, ExportOfASelectionCarriesItsGroupAndPicturesInline)
{
    const Date t = store->now();
    const QByteArray png = QByteArray("\x89PNG") + QByteArray(20, 'p');
    const QString pngFile = RichText::pictureName(png)->fileName;
    ASSERT_TRUE(store->pictures().storePictures({{pngFile, png}}));

    Snippet rich = makeSnippet("R", ";r", t);
    rich.group = "g1";
    rich.rich = RichText {};
    rich.rich->pictures = {{"p", {"image/png", pngFile, std::nullopt}},
                           {"missing", {"image/png", QString(64, '0') + ".png", std::nullopt}}};
    set({rich, makeSnippet("S", ";s", t)}, {{"G1", "One", t, {}}, {"G2", "Two", t, {}}});
    store->deleteSnippets({"GONE"});

    const auto selection = decoded(store->exportData(QSet<QString> {"r"}));
    ASSERT_EQ(selection.snippets.size(), 1u);
    ASSERT_EQ(selection.groups.size(), 1u);
    EXPECT_EQ(selection.groups[0].id, "G1");
    EXPECT_EQ(selection.snippets[0].rich->pictures.at("p"), (RichText::Picture {"image/png", std::nullopt, png}));
    EXPECT_EQ(selection.snippets[0].rich->pictures.at("missing").file, QString(64, '0') + ".png");

    const QByteArray everything = store->exportData(std::nullopt);
    EXPECT_EQ(decoded(everything).groups.size(), 2u);
    EXPECT_FALSE(JsonValue::parse(everything)->member("deleted"));
    EXPECT_FALSE(everything.contains(pngFile.toUtf8()));
}

// A file with pictures from another computer: its pictures land as files in this store's folder.
TEST_F(ImportExport, ImportedPicturesBecomeFilesOfThisStore)
{
    const QByteArray gif = QByteArray("GIF89a") + QByteArray(10, 'g');
    Snippet rich = makeSnippet("R", ";r", store->now());
    rich.rich = RichText {};
    rich.rich->pictures = {{"p", {"image/gif", std::nullopt, gif}}};
    const QString exported = dir.file("export.json");
    writeFile(exported, fileWith({rich}));

    const ImportReport report = importFile(exported);
    EXPECT_TRUE(report.ok);
    EXPECT_EQ(report.result, (ImportResult {1, 0, {}}));
    EXPECT_EQ(report.message, "1 snippet imported");
    const QString file = RichText::pictureName(gif)->fileName;
    EXPECT_EQ(store->snippet("R")->rich->pictures.at("p"), (RichText::Picture {"image/gif", file, std::nullopt}));
    EXPECT_EQ(store->pictures().pictureData(store->snippet("R")->rich->pictures).at("p"), gif);
}

TEST_F(ImportExport, ImportFileChoosesTheReaderByExtension)
{
    set({makeSnippet("A", ";a", store->now())});
    const QByteArray library = fileWith({makeSnippet("B", ";b", store->now())});
    writeFile(dir.file("notes.JSON"), library);
    writeFile(dir.file("zivadari.txt"), library); // read as CSV: one junk row per line
    writeFile(dir.file("list.csv"), "abbreviation,name,text\n;a,taken,x\n;c,C,y\n");
    writeFile(dir.file("broken.json"), "{");

    EXPECT_EQ(importFile(dir.file("notes.JSON")).result, (ImportResult {1, 0, {}}));
    const auto fromText = importFile(dir.file("zivadari.txt"));
    EXPECT_TRUE(fromText.ok);
    EXPECT_EQ(store->library().groups.back().name, "zivadari");

    const ImportReport csv = importFile(dir.file("list.csv"));
    EXPECT_EQ(csv.result, (ImportResult {1, 1, {";a"}}));
    EXPECT_EQ(csv.informativeText, "1 was left out because its abbreviation is already used. Left out: ;a");
    EXPECT_EQ(store->library().groups.back().name, "list");

    const SnippetLibrary before = store->library();
    for (const QString& name : {QStringLiteral("broken.json"), QStringLiteral("absent.csv")}) {
        const ImportReport failed = importFile(dir.file(name));
        EXPECT_FALSE(failed.ok);
        EXPECT_EQ(failed.message, "This file could not be imported");
        EXPECT_EQ(failed.informativeText, "It is not a snippets file from Lumeno Zivadari or a CSV file.");
    }
    EXPECT_EQ(store->library(), before);
}

// The alert names the abbreviations left out, the first few of them when there are many.
TEST_F(ImportExport, SkippedAbbreviationsAreNamedUpToAFew)
{
    set({makeSnippet("A", ";used", store->now())});
    QByteArray csv = "abbreviation,text\n";
    for (int i = 0; i < ImportResult::namedSkips + 2; ++i)
        csv += ";used,x\n";
    csv += ";new,y\n";
    writeFile(dir.file("many.csv"), csv);
    const ImportReport report = importFile(dir.file("many.csv"));
    EXPECT_EQ(report.result.skipped, ImportResult::namedSkips + 2);
    EXPECT_EQ(report.result.skippedAbbreviations.size(), ImportResult::namedSkips);
    EXPECT_EQ(report.informativeText,
              "7 were left out because their abbreviation is already used. Left out: ;used, "
              ";used, ;used, ;used, ;used, …");
    EXPECT_EQ(SnippetImportExport::importSkippedText(1, {";sig"}),
              "1 was left out because its abbreviation is already used. Left out: ;sig");
}

TEST_F(ImportExport, CsvImportMakesAGroupAndNamesFromTexts)
{
    set({makeSnippet("A", ";used", store->now())});
    const QString longText(100, 'w');
    const QByteArray csv = "abbreviation,text\n;one,\"Hello\nWorld\"\n;two," + longText.toUtf8() +
        "\n;used,x\n;one,again\n,no abbreviation\n";
    EXPECT_EQ(importedCsv(csv, "From CSV"), (ImportResult {3, 2, {";used", ";one"}}));
    const SnippetLibrary& lib = store->library();
    ASSERT_EQ(lib.groups.size(), 1u);
    EXPECT_EQ(lib.groups[0].name, "From CSV");
    ASSERT_EQ(lib.snippets.size(), 4u);
    EXPECT_EQ(lib.snippets[1].name, "Hello");
    EXPECT_EQ(lib.snippets[1].text, "Hello\nWorld");
    EXPECT_EQ(lib.snippets[2].name, longText.left(40));
    EXPECT_EQ(lib.snippets[3].abbreviation, "");
    EXPECT_EQ(lib.snippets[3].group, lib.groups[0].id);
    EXPECT_EQ(decoded(fileBytes(libraryPath())), lib);

    EXPECT_EQ(importedCsv(";used,x\n", "All skipped"), (ImportResult {0, 1, {";used"}}));
    EXPECT_EQ(store->library().groups.back().name, "All skipped");
    EXPECT_EQ(importedCsv("", "Empty"), (ImportResult {0, 0, {}}));
    EXPECT_EQ(store->library().groups.size(), 2u);
}

TEST_F(ImportExport, ExportToFileWritesAtomically)
{
    set({makeSnippet("A", ";a", store->now())});
    EXPECT_TRUE(store->exportToFile(dir.file("out/zivadari.json"), std::nullopt).ok());
    EXPECT_EQ(decoded(fileBytes(dir.file("out/zivadari.json"))).snippets.size(), 1u);
    writeFile(dir.file("file"), "x");
    const Result<void> written = store->exportToFile(dir.file("file/zivadari.json"), std::nullopt);
    ASSERT_FALSE(written.ok());
    EXPECT_FALSE(written.error().isEmpty());
}

// The file is read and merged on a worker: the call returns with the library as it was; an edit made meanwhile
// stays, and the file's rows come in beside it under the abbreviation rule of the library of that moment.
TEST_F(ImportExport, ImportRunsOffTheMainThreadAndKeepsWhatChangedMeanwhile)
{
    set({makeSnippet("A", ";a", store->now())});
    writeFile(dir.file("list.csv"), "abbreviation,name,text\n;b,B,x\n;c,C,y\n");
    const SnippetLibrary before = store->library();
    std::optional<ImportReport> report;
    store->importFile(dir.file("list.csv"), [&](const ImportReport& r) { report = r; });
    EXPECT_FALSE(report);
    EXPECT_EQ(store->library(), before);

    SnippetLibrary edited = store->library();
    edited.snippets.push_back(makeSnippet("E", ";c", store->now()));
    store->setLibrary(edited);
    waitFor(report);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->result, (ImportResult {1, 1, {";c"}}));
    QStringList abbreviations;
    for (const Snippet& s : store->library().snippets)
        abbreviations.append(s.abbreviation);
    EXPECT_EQ(abbreviations, (QStringList {";a", ";c", ";b"}));
    EXPECT_EQ(store->snippet("E")->name, "Name E");
    EXPECT_EQ(decoded(fileBytes(libraryPath())), store->library());
}

// The imported library's file is written out beside the main thread, before the library is applied. Another
// program's write meanwhile is merged, not replaced; a new folder meanwhile gets the file; a store gone meanwhile
// leaves no file behind. Either way no temporary file stays in the folder.
TEST_F(ImportExport, ImportWrittenOutBeforehandGivesWayToWhatChangedMeanwhile)
{
    struct Case
    {
        const char* name;
        std::function<void()> meanwhile;
        QStringList abbreviations; // in the file afterwards
        QString folder;
    };
    const QString elsewhere = dir.file(QStringLiteral("Elsewhere"));
    const std::vector<Case> cases {
        {"another program wrote the file",
         [&] {
             SnippetLibrary theirs = decoded(fileBytes(libraryPath()));
             theirs.snippets.push_back(makeSnippet("T", ";t", store->now()));
             writeFile(libraryPath(), SnippetFileWriter::jsonData(theirs, true));
         },
         {";a", ";b", ";t"},
         folder()},
        {"the folder changed", [&] { store->changeFolder(elsewhere); }, {";a", ";b"}, elsewhere},
        {"the store is gone", [&] { store.reset(); }, {";a"}, folder()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = makeStore();
        store->load(false);
        set({makeSnippet("A", ";a", store->now())});
        writeFile(dir.file("list.csv"), "abbreviation,name,text\n;b,B,x\n");
        std::optional<ImportReport> report;
        store->importFile(dir.file("list.csv"), [&](const ImportReport& r) { report = r; });
        c.meanwhile();
        if (store) {
            waitFor(report);
            EXPECT_EQ(decoded(fileBytes(QDir(c.folder).filePath("zivadari.json"))), store->library());
        } else {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
            EXPECT_FALSE(report);
        }
        QStringList abbreviations;
        for (const Snippet& s : decoded(fileBytes(QDir(c.folder).filePath("zivadari.json"))).snippets)
            abbreviations.append(s.abbreviation);
        abbreviations.sort();
        EXPECT_EQ(abbreviations, c.abbreviations);
        for (const QString& folder : {this->folder(), elsewhere})
            EXPECT_EQ(QDir(folder).entryList({".zivadari.json.*"}, QDir::Files | QDir::Hidden), QStringList {})
                << folder.toStdString();
        store.reset();
        QFile::remove(libraryPath());
        QDir(elsewhere).removeRecursively();
        defaults.remove(QStringLiteral("zivadariFolder"));
    }
}

// The abbreviations taken are compared as texts are: canonically equivalent ones are the same, within the file and
// against the library.
TEST_F(ImportExport, CanonicallyEquivalentAbbreviationsAreTaken)
{
    set({makeSnippet("A", QStringLiteral(";caf\u00E9"), store->now())});
    const QByteArray csv = QStringLiteral(";cafe\u0301,x\n;ne\u0301,y\n;n\u00E9,z\n").toUtf8();
    EXPECT_EQ(importedCsv(csv, "G"),
              (ImportResult {1, 2, {QStringLiteral(";cafe\u0301"), QStringLiteral(";n\u00E9")}}));
    Snippet decomposed = makeSnippet("B", QStringLiteral(";caf\u00E9"), store->now());
    EXPECT_EQ(imported(fileWith({decomposed, makeSnippet("C", QStringLiteral(";n\u00E9"), store->now())})),
              (ImportResult {0, 2, {QStringLiteral(";caf\u00E9"), QStringLiteral(";n\u00E9")}}));
}

} // namespace

// The report is where the editor opens its result alert, a nested event loop. It comes once, after the store has
// finished with the import, and a nested loop in it neither runs the completion again nor loses the library.
TEST_F(ImportExport, AReportThatRunsANestedEventLoopComesOnce)
{
    set({makeSnippet("A", ";a", store->now())});
    writeFile(dir.file("list.csv"), "abbreviation,name,text\n;b,B,x\n");
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        int reports = 0;
        std::optional<ImportReport> report;
        store->importFile(dir.file("list.csv"), [&](const ImportReport& r) {
            ++reports;
            report = r;
            QEventLoop modal;
            QTimer::singleShot(10, &modal, &QEventLoop::quit);
            modal.exec();
        });
        waitFor(report);
        QDeadlineTimer settle(20);
        while (!settle.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(reports, 1);
    }
    QStringList abbreviations;
    for (const Snippet& s : store->library().snippets)
        abbreviations.append(s.abbreviation);
    EXPECT_EQ(abbreviations, (QStringList {";a", ";b"}));
}

// The import's file is written out beside the main thread; when its folder is gone before it takes its place, the
// library is written afresh (the folder made again). Only a library that could not be saved at all reports no
// success, and keeps the imported snippets in memory for the next save.
TEST_F(ImportExport, AFolderGoneDuringAnImportLosesNothing)
{
    struct Case
    {
        const char* name;
        bool replaceByAFile; // else removed
        bool saved;
    };
    const Case cases[] = {{"the folder removed", false, true}, {"a file where the folder was", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        store = makeStore();
        store->load(false);
        set({makeSnippet("A", ";a", store->now())});
        writeFile(dir.file("list.csv"), "abbreviation,name,text\n;b,B,x\n");
        std::optional<ImportReport> report;
        store->importFile(dir.file("list.csv"), [&](const ImportReport& r) { report = r; });
        // The worker has written the file out beside the target; the main thread has not put it in place yet.
        QThreadPool::globalInstance()->waitForDone();
        ASSERT_TRUE(QDir(folder()).removeRecursively());
        if (c.replaceByAFile) {
            QFile blocker(folder());
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        waitFor(report);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->ok, c.saved) << report->message.toStdString();
        EXPECT_EQ(store->library().snippets.size(), 2u);
        EXPECT_EQ(!store->problem(), c.saved);
        if (c.saved) {
            EXPECT_EQ(decoded(fileBytes(libraryPath())), store->library());
        }
        QFile::remove(folder());
    }
}
