#include "StoreFixture.h"

#include "library/Placeholders.h"
#include "library/format/AutoKeyReader.h"
#include "library/format/EspansoReader.h"
#include "library/format/PeerSnippets.h"
#include "support/Fixture.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QTimeZone>

#include <ctime>

using namespace zv;
using namespace zv::test;

namespace zv {
void PrintTo(const PeerSnippet& s, std::ostream* os)
{
    *os << "{" << s.group.toStdString() << " | " << s.name.toStdString() << " | " << s.abbreviation.toStdString()
        << " | " << s.text.toStdString() << "}";
}
void PrintTo(const PeerNote& n, std::ostream* os)
{
    *os << "{" << n.snippet.toStdString() << ": " << n.what.toStdString() << "}";
}
} // namespace zv

namespace {

QString autoKeyData()
{
    return fixturePath(QStringLiteral("library/data/autokey/data"));
}
QString espansoMatch()
{
    return fixturePath(QStringLiteral("library/data/espanso/match"));
}

// strftime's own output for a UTC moment, in the C locale: what the peer would have typed.
QString strftimeOf(const char* format, std::time_t moment)
{
    std::tm parts {};
    gmtime_r(&moment, &parts);
    char out[128];
    const size_t length = std::strftime(out, sizeof out, format, &parts);
    return QString::fromLatin1(out, qsizetype(length));
}

// A converted format gives, through our own placeholder, what strftime gives: the conversion is checked by
// the function it stands in for, not by its own table.
TEST(PeerDatePattern, ExpandsAsStrftimeFormatsTheSameMoment)
{
    const QDateTime when(QDate(2026, 3, 5), QTime(14, 5, 7), QTimeZone::utc());
    const std::time_t moment = std::time_t(when.toSecsSinceEpoch());
    const Placeholders::Context context {Date::fromSeconds(double(moment)), std::nullopt, QStringLiteral("en_US"),
                                         QStringLiteral("UTC"), QStringLiteral("en_US")};
    for (const char* format : {"%Y-%m-%d", "%d/%m/%Y at %H:%M", "%A, %B %d", "%a %b %y", "%I:%M %p", "%j", "%F %T",
                               "it's %R o'clock", "100%% by %H", "%D", "%k:%M"}) {
        SCOPED_TRACE(format);
        const std::optional<QString> pattern = PeerSnippetText::datePattern(QString::fromLatin1(format));
        ASSERT_TRUE(pattern);
        EXPECT_EQ(Placeholders::expand(QStringLiteral("{date:%1}").arg(*pattern), context).text,
                  strftimeOf(format, moment))
            << pattern->toStdString();
    }
}

TEST(PeerDatePattern, FormatsWithoutAnEqualGiveNone)
{
    for (const char* format : {"%s", "%c", "%x %X", "ends in %", "", "%Y %Y %Y %Y %Y %Y %Y %Y %Y %Y %Y", "{%Y}"}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(PeerSnippetText::datePattern(QString::fromLatin1(format)), std::nullopt);
    }
}

TEST(EspansoReader, MatchFileGivesSnippetsWithPlaceholdersAndNotesWhatHasNoEqual)
{
    const Result<PeerSnippets> read =
        EspansoReader::read(fixture(QStringLiteral("library/data/espanso/match/base.yml")), QStringLiteral("base"));
    ASSERT_TRUE(read) << read.error().toStdString();
    const std::vector<PeerSnippet> expected {
        {"base", "", ":thx", "Thank you!"},
        {"base", "Greeting", ":hi", "Hello {cursor}, how are you?"},
        {"base", "Greeting", ":hello", "Hello {cursor}, how are you?"},
        {"base", "", ":today", "{date:dd/MM/yyyy' at 'HH:mm}"},
        {"base", "", ":quote", "Quote: {clipboard}"},
        {"base", "", ":ip", "My address is {{output}}"},
        {"base", "", "", "Room {{n}}"},
        {"base", "", ":letter", "Dear [[name]],\n"},
    };
    EXPECT_EQ(read->snippets, expected);
    const std::vector<PeerNote> notes {
        {":thx", "whole-word option"},     {"Greeting", "case option"},        {":ip", "shell command"},
        {":r(?P<n>\\d+)", "variable “n”"}, {":r(?P<n>\\d+)", "regex trigger"}, {":letter", "form"},
    };
    EXPECT_EQ(read->notes, notes);
}

TEST(EspansoReader, MalformedFilesFailWithTheirLine)
{
    struct Case
    {
        const char* file;
        QString error;
    };
    for (const Case& c : {Case {"unclosed.yml", "Line 6: it is no YAML."},
                          Case {"noreplace.yml", "Line 4: A match has no replacement."}}) {
        SCOPED_TRACE(c.file);
        const Result<PeerSnippets> read = EspansoReader::read(
            fixture(QStringLiteral("library/data/espanso/broken/") + QLatin1String(c.file)), QStringLiteral("g"));
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), c.error);
    }
    // Not a match file at all, though YAML.
    EXPECT_FALSE(EspansoReader::read("- a\n- b\n", QStringLiteral("g")));
    EXPECT_FALSE(EspansoReader::read("matches: {trigger: x}\n", QStringLiteral("g")));
    // A file of only variables or imports is a match file with no matches.
    EXPECT_TRUE(EspansoReader::read("imports:\n  - _other.yml\n", QStringLiteral("g")));
}

TEST(AutoKeyReader, DataFolderGivesItsPhrasesInGroupsOfTheirFolders)
{
    const Result<PeerSnippets> read = AutoKeyReader::readFolder(autoKeyData());
    ASSERT_TRUE(read) << read.error().toStdString();
    const std::vector<PeerSnippet> expected {
        {"My Phrases", "Signature", "sig", "Best regards,\n{cursor}Ann"},
        {"My Phrases", "Signature", "regards", "Best regards,\n{cursor}Ann"},
        {"My Phrases", "Today", "tdy", "Today is {date:dd.MM.yyyy}."},
        {"My Phrases / Addresses", "Home address", "addr", "1 Main Street <system command=\"hostname\">"},
    };
    EXPECT_EQ(read->snippets, expected);
    const std::vector<PeerNote> notes {
        {"Greet", "script"},
        {"Today", "case option"},
        {"Home address", "system macro"},
        {"Home address", "hot key"},
    };
    EXPECT_EQ(read->notes, notes);
}

TEST(AutoKeyReader, AMalformedPhraseFailsTheWholeFolderNamingItsFile)
{
    const Result<PeerSnippets> read =
        AutoKeyReader::readFolder(fixturePath(QStringLiteral("library/data/autokey/broken")));
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().startsWith(QStringLiteral("Phrases/.Half.json: it is no JSON")))
        << read.error().toStdString();
    EXPECT_FALSE(AutoKeyReader::readPhrase("[1]", QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("g")));
    EXPECT_FALSE(AutoKeyReader::readPhrase(R"({"type": "script"})", QStringLiteral("x"), QStringLiteral("x"),
                                           QStringLiteral("g")));
}

TEST(AutoKeyReader, AnyPhraseOfTheDataFolderStandsForTheWholeFolder)
{
    EXPECT_EQ(AutoKeyReader::dataFolderOf(autoKeyData() + QStringLiteral("/My Phrases/Signature.txt")), autoKeyData());
    EXPECT_EQ(AutoKeyReader::dataFolderOf(autoKeyData() + QStringLiteral("/My Phrases/Addresses/Home.txt")),
              autoKeyData());
    EXPECT_EQ(AutoKeyReader::dataFolderOf(autoKeyData() + QStringLiteral("/My Phrases/.Today.json")), autoKeyData());
    // A text file with no phrase description beside it is no phrase (the CSV import reads it).
    EXPECT_EQ(AutoKeyReader::dataFolderOf(espansoMatch() + QStringLiteral("/base.txt")), std::nullopt);
}

TEST(PeerNotes, ALongListIsCutShortWithHowManyMore)
{
    std::vector<PeerNote> notes;
    for (int i = 0; i < 14; ++i)
        notes.push_back({QStringLiteral("n%1").arg(i), QStringLiteral("form")});
    const QString text = SnippetImportExport::notConvertedText(notes);
    EXPECT_TRUE(text.startsWith("Kept as plain text, with no equal here: “n0” (form), “n1” (form)"));
    EXPECT_TRUE(text.endsWith("“n11” (form) and 2 more.")) << text.toStdString();
    EXPECT_FALSE(text.contains("n12"));
}

// The import as the File menu runs it, through the store.
class PeerImport : public StoreFixture
{
protected:
    void SetUp() override
    {
        store = makeStore();
        store->load(false);
        SnippetLibrary library;
        library.snippets = {makeSnippet("MINE", "sig", store->now())};
        store->setLibrary(library);
        store->save(true);
    }
    ImportReport importFile(const QString& path)
    {
        std::optional<ImportReport> report;
        store->importFile(path, [&](const ImportReport& r) { report = r; });
        EXPECT_TRUE(test::waitUntil([&] { return report.has_value(); }, 30'000));
        return report.value_or(ImportReport {});
    }
    QStringList groupNames() const
    {
        QStringList names;
        for (const SnippetGroup& g : store->library().groups)
            names << g.name;
        return names;
    }
    const Snippet* withAbbreviation(const QString& abbreviation) const
    {
        for (const Snippet& s : store->library().snippets)
            if (s.abbreviation == abbreviation)
                return &s;
        return nullptr;
    }

    std::unique_ptr<SnippetStore> store;
};

TEST_F(PeerImport, APhraseChosenInAutoKeysFolderBringsAllItsPhrases)
{
    const ImportReport report = importFile(autoKeyData() + QStringLiteral("/My Phrases/Addresses/Home.txt"));
    ASSERT_TRUE(report.ok) << report.informativeText.toStdString();
    EXPECT_EQ(report.result.imported, 3);
    EXPECT_EQ(report.result.skipped, 1) << "sig is used already";
    EXPECT_EQ(groupNames(), (QStringList {"My Phrases", "My Phrases / Addresses"}));
    ASSERT_TRUE(withAbbreviation("addr"));
    EXPECT_EQ(store->library().group(*withAbbreviation("addr")->group)->name, "My Phrases / Addresses");
    EXPECT_EQ(withAbbreviation("regards")->name, "Signature");
    EXPECT_EQ(report.informativeText,
              "1 was left out because its abbreviation is already used.\n\nKept as plain text, with no equal here: "
              "“Greet” (script), “Today” (case option), “Home address” (system macro), “Home address” (hot key).");
}

TEST_F(PeerImport, EspansoMatchFileOrFolderComesAcrossAsGroupsNamedAfterTheFiles)
{
    const ImportReport file = importFile(espansoMatch() + QStringLiteral("/base.yml"));
    ASSERT_TRUE(file.ok) << file.informativeText.toStdString();
    EXPECT_EQ(file.result.imported, 8);
    EXPECT_EQ(groupNames(), QStringList {"base"});
    EXPECT_EQ(withAbbreviation(":today")->name, "{date:dd/MM/yyyy' at 'HH:mm}") << "named after its text";
    EXPECT_EQ(withAbbreviation(":hello")->name, "Greeting");

    // The folder again: its base file's snippets are there already, the package's come new.
    const ImportReport folder = importFile(espansoMatch());
    ASSERT_TRUE(folder.ok);
    EXPECT_EQ(folder.result.imported, 2) << "the package's match and base's regex match, which has no abbreviation";
    EXPECT_EQ(folder.result.skipped, 7);
    EXPECT_EQ(groupNames(), (QStringList {"base", "base", "package"}));
}

// A malformed file of either kind: a clear error, and nothing of the files before it is taken in.
TEST_F(PeerImport, MalformedFilesImportNothingAndSayWhy)
{
    const SnippetLibrary before = store->library();
    struct Case
    {
        QString path;
        QString why;
    };
    for (const Case& c :
         {Case {fixturePath("library/data/autokey/broken/Phrases/Good.txt"), "Phrases/.Half.json: it is no JSON"},
          Case {fixturePath("library/data/espanso/broken/unclosed.yml"), "Line 6: it is no YAML."},
          Case {fixturePath("library/data/espanso/broken"), "noreplace.yml, Line 4: A match has no replacement."}}) {
        SCOPED_TRACE(c.path.toStdString());
        const ImportReport report = importFile(c.path);
        EXPECT_FALSE(report.ok);
        EXPECT_EQ(report.message, "These snippets could not be imported");
        EXPECT_TRUE(report.informativeText.startsWith("Nothing was imported. " + c.why))
            << report.informativeText.toStdString();
        EXPECT_EQ(store->library(), before);
    }
}

} // namespace
