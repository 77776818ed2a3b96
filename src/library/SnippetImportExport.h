#pragma once

#include <QStringList>

#include "SnippetLibrary.h"
#include "core/Date.h"
#include "core/Result.h"
#include "library/format/PeerSnippets.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace zv {

class SnippetPictures;

// Counts of an import: snippets added, and new snippets left out for their abbreviation, with the first of those
// abbreviations, so that the user learns which were left out.
struct ImportResult
{
    static constexpr int namedSkips = 5;

    int imported = 0;
    int skipped = 0;
    QStringList skippedAbbreviations; // the first namedSkips, in file order
    friend bool operator==(const ImportResult& a, const ImportResult& b) = default;

    void skip(const QString& abbreviation)
    {
        if (++skipped <= namedSkips)
            skippedAbbreviations << abbreviation;
    }
};

// What the import of a chosen file gives the dialog: the counts, or the failure, with the alert's texts.
struct ImportReport
{
    bool ok = false;
    ImportResult result;
    QString message;
    QString informativeText; // empty: none
};

// Moving snippets between computers and applications: library files in our own format with pictures inline,
// and CSV files from other text expanders. Pure functions from one library to the next; the store reads and
// writes the files and keeps the result.
namespace SnippetImportExport {

struct Imported
{
    SnippetLibrary library;
    ImportResult result;
    // What came from another text expander with no equal here, kept as plain text or not taken.
    std::vector<PeerNote> notConverted;
};

// The library with a decoded library file taken in: groups it lacks are added; a snippet it holds already is
// replaced by a newer version; a new snippet is added unless its abbreviation breaks the rule. The file's
// pictures must be stored already.
Imported withLibrary(const SnippetLibrary& library, SnippetLibrary file);
// The library with a new group named `groupName` holding a snippet for each row of a CSV file's bytes whose
// abbreviation is acceptable, each row taken in as it is read (the rows are never all held); a row without a name is
// named after the first line of its text. Nothing when the file holds no row.
std::optional<Imported> withCsvFile(const SnippetLibrary& library, const QByteArray& bytes, const QString& groupName,
                                    Date now);
// What an export holds: the chosen snippets (all without `ids`) with their pictures inline, their groups, the
// library's own extra members and its deletions.
SnippetLibrary exported(const SnippetLibrary& library, const std::optional<QSet<QString>>& ids,
                        const SnippetPictures& pictures);

// The library with a group for each group of another text expander's snippets, in their order, holding those
// snippets whose abbreviation is acceptable; a snippet without a name is named after its text. The notes of what
// was not converted come with the counts. Nothing when there is no snippet and no note.
std::optional<Imported> withPeerSnippets(const SnippetLibrary& library, const PeerSnippets& peer, Date now);

// Where snippets of another text expander are read from.
struct PeerSource
{
    enum class Kind { AutoKeyFolder, EspansoFile, EspansoFolder } kind;
    QString path;
};
// The source a chosen path is: an espanso match file (.yml, .yaml), a phrase of AutoKey (its text with the hidden
// JSON beside it, which stands for its whole data folder), or a folder of either. None for other files.
std::optional<PeerSource> peerSource(const QString& path);
// The snippets of a source, or why it could not be read: nothing of it is taken then.
Result<PeerSnippets> readPeerSource(const PeerSource& source);
// The folders where other text expanders keep their snippets, of those found under the configuration folder
// `configHome` (~/.config): AutoKey's data folder, espanso's match folder.
std::vector<PeerSource> peerFoldersIn(const QString& configHome);
// The name of the text expander a source belongs to, as its users know it.
QString peerName(const PeerSource& source);

// A ".json" file (any letter case) is a library; any other one is read as CSV.
bool isLibraryFile(const QString& path);
// An import that was taken into the library but could not be saved: it reports no success.
ImportReport unsavedReport(const QString& problem);
// The alert for an import: the counts, or that the file was no snippets file.
ImportReport report(const Result<ImportResult>& result, const std::vector<PeerNote>& notConverted = {});
// The alert for another text expander's snippets that could not be read: why, in the reader's words.
ImportReport peerFailureReport(const QString& problem);
// The result alert's line that lists what was kept as plain text, by snippet; empty when nothing was.
QString notConvertedText(const std::vector<PeerNote>& notes);

QString importPanelMessage();
QString exportPanelMessage();
QString importResultMessage(int imported);
QString importSkippedText(int skipped, const QStringList& abbreviations = {});
QString exportFailureText();

} // namespace SnippetImportExport

} // namespace zv
