#include "SnippetImportExport.h"

#include "AbbreviationRules.h"
#include "SnippetPictures.h"
#include "library/format/AutoKeyReader.h"
#include "library/format/CsvReader.h"
#include "library/format/EspansoReader.h"

#include "core/Files.h"
#include "core/Memory.h"
#include "core/Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMultiHash>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace zv::SnippetImportExport {

namespace {
constexpr int maxDerivedNameLength = 40;

QString nameFromText(const QString& text)
{
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    return text::firstGraphemes(lineEnd < 0 ? text : text.left(lineEnd), maxDerivedNameLength);
}

// The abbreviations in use and the snippets that use them, as the abbreviation rule compares them (canonically
// equivalent texts are the same abbreviation): one look-up per snippet instead of a walk over the library.
class TakenAbbreviations
{
public:
    // `more`: how many are about to be added.
    explicit TakenAbbreviations(const std::vector<Snippet>& snippets, size_t more = 0)
    {
        m_users.reserve(qsizetype(snippets.size() + more));
        for (const Snippet& s : snippets)
            add(s);
    }
    void add(const Snippet& s)
    {
        if (!s.abbreviation.isEmpty())
            m_users.insert(text::nfc(s.abbreviation), text::upper(s.id));
    }
    void remove(const Snippet& s)
    {
        if (!s.abbreviation.isEmpty())
            m_users.remove(text::nfc(s.abbreviation), text::upper(s.id));
    }
    // AbbreviationRules::breaksRule over the snippets held.
    bool breaksRule(const QString& abbreviation, const QString& id) const
    {
        if (abbreviation.isEmpty())
            return false;
        if (AbbreviationRules::breaksShapeRule(abbreviation))
            return true;
        const QString own = text::upper(id);
        const QString key = text::nfc(abbreviation);
        for (auto it = m_users.constFind(key); it != m_users.cend() && it.key() == key; ++it) {
            if (it.value() != own)
                return true;
        }
        return false;
    }

private:
    QMultiHash<QString, QString> m_users; // abbreviation → upper-case snippet id
};

// Positions of items by upper-case id.
template <typename T> QHash<QString, size_t> indexById(const std::vector<T>& items)
{
    QHash<QString, size_t> index;
    index.reserve(qsizetype(items.size()));
    // The first of equal ids wins, as a search from the front finds it.
    for (size_t i = items.size(); i-- > 0;)
        index.insert(text::upper(items[i].id), i);
    return index;
}
} // namespace

Imported withLibrary(const SnippetLibrary& library, SnippetLibrary file)
{
    Imported out {library, {}, {}};
    QHash<QString, size_t> groups = indexById(out.library.groups);
    for (const SnippetGroup& g : file.groups) {
        if (groups.contains(text::upper(g.id)))
            continue;
        groups.insert(text::upper(g.id), out.library.groups.size());
        out.library.groups.push_back(g);
    }
    auto& list = out.library.snippets;
    const QHash<QString, size_t> existing = indexById(library.snippets);
    TakenAbbreviations taken(list);
    QSet<QString> added;
    for (Snippet& s : file.snippets) {
        if (s.group) {
            if (const auto g = groups.constFind(text::upper(*s.group)); g != groups.cend())
                s.group = out.library.groups[*g].id;
        }
        const QString id = text::upper(s.id);
        if (const auto e = existing.constFind(id); e != existing.cend()) {
            Snippet& stored = list[*e];
            if (s.modified > stored.modified) {
                taken.remove(stored);
                s.id = stored.id;
                stored = s;
                taken.add(stored);
            }
            continue;
        }
        if (taken.breaksRule(s.abbreviation, s.id)) {
            out.result.skip(s.abbreviation);
            continue;
        }
        added.insert(id);
        taken.add(s);
        list.push_back(s);
        ++out.result.imported;
    }
    std::erase_if(out.library.deleted, [&](const Tombstone& t) { return added.contains(text::upper(t.id)); });
    return out;
}

namespace {

// Takes CSV rows into a library one by one, as they are read: a new group for them, a snippet for each row whose
// abbreviation is acceptable. A row's snippet is made (candidate) apart from its taking in (take), which alone
// depends on the rows before it: a large file's snippets can be made on another thread.
class CsvRowTaker
{
public:
    CsvRowTaker(const SnippetLibrary& library, const QString& groupName, Date now, size_t expectedRows)
        : m_out {library, {}, {}}
        , m_taken(m_out.library.snippets, expectedRows)
        , m_now(now)
    {
        m_out.library.snippets.reserve(library.snippets.size() + expectedRows);
        m_group.id = text::newUuid();
        m_group.name = groupName;
        m_group.modified = now;
        m_out.library.groups.push_back(m_group);
    }

    // What a row's snippet gets of its own, made on any thread; the rest is the same for every row.
    struct Candidate
    {
        QString id;
        QString name;
        QString abbreviation;
        QString text;
    };
    static Candidate candidate(CsvReader::Row&& row)
    {
        QString name = row.name.isEmpty() ? nameFromText(row.text) : std::move(row.name);
        return Candidate {text::newUuid(), std::move(name), std::move(row.abbreviation), std::move(row.text)};
    }

    void take(Candidate&& candidate)
    {
        ++m_rows;
        if (m_taken.breaksRule(candidate.abbreviation, QString())) {
            m_out.result.skip(candidate.abbreviation);
            return;
        }
        mapAheadOfNext();
        Snippet& s = m_out.library.snippets.emplace_back();
        s.id = std::move(candidate.id);
        s.name = std::move(candidate.name);
        s.abbreviation = std::move(candidate.abbreviation);
        s.text = std::move(candidate.text);
        s.group = m_group.id;
        s.created = s.modified = m_now;
        m_taken.add(s);
        ++m_out.result.imported;
    }

    size_t rows() const { return m_rows; }
    Imported finish() && { return std::move(m_out); }

private:
    // The reserved room is mapped a stretch at a time just before it is used: one call for many pages instead of
    // a fault per page, and no more than a stretch beyond the rows there are (the room is only an estimate).
    void mapAheadOfNext()
    {
        constexpr size_t stretch = 4096;
        std::vector<Snippet>& list = m_out.library.snippets;
        if (list.size() % stretch == 0 && list.size() < list.capacity())
            memory::mapAhead(list.data() + list.size(),
                             std::min(stretch, list.capacity() - list.size()) * sizeof(Snippet));
    }

    Imported m_out;
    TakenAbbreviations m_taken;
    SnippetGroup m_group;
    Date m_now;
    size_t m_rows = 0;
};

// Batches of rows' snippets handed from the thread that makes them to the one that takes them in, in order; at most a
// few batches wait, so that the file's snippets are never all held twice.
class CandidateQueue
{
public:
    using Batch = std::vector<CsvRowTaker::Candidate>;

    void push(Batch batch)
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return m_batches.size() < maxWaiting; });
        m_batches.push_back(std::move(batch));
        m_ready.notify_one();
    }
    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_ready.notify_one();
    }
    // The next batch; nothing once the queue is closed and empty.
    std::optional<Batch> pop()
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_batches.empty() || m_closed; });
        if (m_batches.empty())
            return std::nullopt;
        Batch batch = std::move(m_batches.front());
        m_batches.pop_front();
        m_room.notify_one();
        return batch;
    }

private:
    static constexpr size_t maxWaiting = 8;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_room;
    std::deque<Batch> m_batches;
    bool m_closed = false;
};

// About how many rows a CSV file holds, for reserving room: its line feeds (a quoted field may hold some, a file
// of CR line ends has none; it is only a hint).
size_t expectedRows(const QByteArray& bytes)
{
    return size_t(std::count(bytes.cbegin(), bytes.cend(), '\n')) + 1;
}

} // namespace

// The file is read and its snippets made on a thread of their own while this one takes them in: the two halves of
// the work take about as long.
std::optional<Imported> withCsvFile(const SnippetLibrary& library, const QByteArray& bytes, const QString& groupName,
                                    Date now)
{
    constexpr size_t batchSize = 1024;
    CsvRowTaker taker(library, groupName, now, expectedRows(bytes));
    CandidateQueue queue;
    std::thread reader([&] {
        CandidateQueue::Batch batch;
        batch.reserve(batchSize);
        CsvReader::forEachRow(bytes, [&](CsvReader::Row&& row) {
            batch.push_back(CsvRowTaker::candidate(std::move(row)));
            if (batch.size() == batchSize) {
                queue.push(std::exchange(batch, {}));
                batch.reserve(batchSize);
            }
        });
        queue.push(std::move(batch));
        queue.close();
    });
    while (std::optional<CandidateQueue::Batch> batch = queue.pop()) {
        for (CsvRowTaker::Candidate& candidate : *batch)
            taker.take(std::move(candidate));
    }
    reader.join();
    if (taker.rows() == 0)
        return std::nullopt;
    return std::move(taker).finish();
}

SnippetLibrary exported(const SnippetLibrary& library, const std::optional<QSet<QString>>& ids,
                        const SnippetPictures& pictures)
{
    SnippetLibrary out;
    out.deleted = library.deleted;
    out.extra = library.extra;
    if (!ids) {
        out.groups = library.groups;
        for (const Snippet& s : library.snippets)
            out.snippets.push_back(pictures.embedPictures(s));
        return out;
    }

    QSet<QString> selected;
    for (const QString& id : *ids)
        selected.insert(text::upper(id));
    QSet<QString> usedGroups;
    for (const Snippet& s : library.snippets) {
        if (!selected.contains(text::upper(s.id)))
            continue;
        out.snippets.push_back(pictures.embedPictures(s));
        if (s.group)
            usedGroups.insert(text::upper(*s.group));
    }
    for (const SnippetGroup& g : library.groups) {
        if (usedGroups.contains(text::upper(g.id)))
            out.groups.push_back(g);
    }
    return out;
}

std::optional<Imported> withPeerSnippets(const SnippetLibrary& library, const PeerSnippets& peer, Date now)
{
    if (peer.snippets.empty() && peer.notes.empty())
        return std::nullopt;
    Imported out {library, {}, {}};
    out.notConverted = peer.notes;
    TakenAbbreviations taken(out.library.snippets, peer.snippets.size());
    QHash<QString, QString> groupIds; // name → id of the groups made by this import
    for (const PeerSnippet& p : peer.snippets) {
        if (taken.breaksRule(p.abbreviation, QString())) {
            ++out.result.skipped;
            continue;
        }
        auto group = groupIds.constFind(p.group);
        if (group == groupIds.cend()) {
            SnippetGroup g;
            g.id = text::newUuid();
            g.name = p.group;
            g.modified = now;
            out.library.groups.push_back(g);
            group = groupIds.insert(p.group, g.id);
        }
        Snippet& s = out.library.snippets.emplace_back();
        s.id = text::newUuid();
        s.name = p.name.isEmpty() ? nameFromText(p.text) : p.name;
        s.abbreviation = p.abbreviation;
        s.text = p.text;
        s.group = *group;
        s.created = s.modified = now;
        taken.add(s);
        ++out.result.imported;
    }
    return out;
}

std::optional<PeerSource> peerSource(const QString& path)
{
    const QFileInfo chosen(path);
    if (chosen.isDir()) {
        // A match folder holds YAML files (directly or in its folders); anything else is taken for AutoKey's.
        const bool yaml =
            !QDir(path).entryList({QStringLiteral("*.yml"), QStringLiteral("*.yaml")}, QDir::Files).isEmpty() ||
            QFileInfo(path + QStringLiteral("/base.yml")).exists() || chosen.fileName() == QLatin1String("match");
        return PeerSource {yaml ? PeerSource::Kind::EspansoFolder : PeerSource::Kind::AutoKeyFolder, path};
    }
    if (EspansoReader::isMatchFile(path))
        return PeerSource {PeerSource::Kind::EspansoFile, path};
    if (const std::optional<QString> folder = AutoKeyReader::dataFolderOf(path))
        return PeerSource {PeerSource::Kind::AutoKeyFolder, *folder};
    return std::nullopt;
}

Result<PeerSnippets> readPeerSource(const PeerSource& source)
{
    switch (source.kind) {
    case PeerSource::Kind::AutoKeyFolder:
        return AutoKeyReader::readFolder(source.path);
    case PeerSource::Kind::EspansoFolder:
        return EspansoReader::readFolder(source.path);
    case PeerSource::Kind::EspansoFile: {
        files::ReadResult bytes = files::readRegularFile(source.path, files::settingsFileLimit);
        if (!bytes.ok())
            return Failure {bytes.error};
        return EspansoReader::read(*bytes.bytes, QFileInfo(source.path).completeBaseName());
    }
    }
    return Failure {};
}

std::vector<PeerSource> peerFoldersIn(const QString& configHome)
{
    std::vector<PeerSource> found;
    const QString autoKey = configHome + QStringLiteral("/autokey/data");
    if (QFileInfo(autoKey).isDir())
        found.push_back({PeerSource::Kind::AutoKeyFolder, autoKey});
    const QString espanso = configHome + QStringLiteral("/espanso/match");
    if (QFileInfo(espanso).isDir())
        found.push_back({PeerSource::Kind::EspansoFolder, espanso});
    return found;
}

QString peerName(const PeerSource& source)
{
    return source.kind == PeerSource::Kind::AutoKeyFolder ? QStringLiteral("AutoKey") : QStringLiteral("espanso");
}

bool isLibraryFile(const QString& path)
{
    return QFileInfo(path).suffix().toLower() == QLatin1String("json");
}

ImportReport unsavedReport(const QString& problem)
{
    ImportReport report;
    report.message = QCoreApplication::translate("SnippetImportExport", "The imported snippets could not be saved",
                                                 "Import alert: the library with the imported snippets was not saved");
    report.informativeText = problem;
    return report;
}

ImportReport report(const Result<ImportResult>& result, const std::vector<PeerNote>& notConverted)
{
    ImportReport report;
    if (!result) {
        report.message = QCoreApplication::translate("SnippetImportExport", "This file could not be imported",
                                                     "Import alert: the chosen file was no snippets file");
        report.informativeText = QCoreApplication::translate(
            "SnippetImportExport", "It is not a snippets file from Lumeno Zivadari or a CSV file.",
            "Import alert: the chosen file was no snippets file");
        return report;
    }
    report.ok = true;
    report.result = *result;
    report.message = importResultMessage(result->imported);
    QStringList lines;
    if (result->skipped > 0)
        lines << importSkippedText(result->skipped, result->skippedAbbreviations);
    if (!notConverted.empty())
        lines << notConvertedText(notConverted);
    report.informativeText = lines.join(QStringLiteral("\n\n"));
    return report;
}

ImportReport peerFailureReport(const QString& problem)
{
    ImportReport report;
    report.message = QCoreApplication::translate("SnippetImportExport", "These snippets could not be imported",
                                                 "Import alert: another text expander's files could not be read");
    report.informativeText =
        QCoreApplication::translate("SnippetImportExport", "Nothing was imported. %1",
                                    "Import alert: why another text expander's files could not be read")
            .arg(problem);
    return report;
}

QString notConvertedText(const std::vector<PeerNote>& notes)
{
    // A long list would fill the screen: the first few, then how many more.
    constexpr size_t shown = 12;
    QStringList items;
    for (size_t i = 0; i < notes.size() && i < shown; ++i)
        items << QStringLiteral("“%1” (%2)").arg(notes[i].snippet, notes[i].what);
    QString list = items.join(QStringLiteral(", "));
    if (notes.size() > shown)
        list = QCoreApplication::translate("SnippetImportExport", "%1 and %2 more",
                                           "Import result alert: a list cut short")
                   .arg(list)
                   .arg(notes.size() - shown);
    return QCoreApplication::translate("SnippetImportExport", "Kept as plain text, with no equal here: %1.",
                                       "Import result alert: what another text expander's snippets held that was "
                                       "not converted")
        .arg(list);
}

QString importPanelMessage()
{
    return QCoreApplication::translate(
        "SnippetImportExport",
        "Choose a snippets file from Lumeno Zivadari (.json), a CSV file with abbreviation, name and text, an espanso "
        "match file (.yml), or any phrase (.txt) in AutoKey's data folder to bring all of its phrases.",
        "Import panel: message above the file list");
}

QString exportPanelMessage()
{
    return QCoreApplication::translate(
        "SnippetImportExport", "The file opens in every edition of Lumeno Zivadari, on this and on other computers.",
        "Export panel: message above the file name");
}

QString importResultMessage(int imported)
{
    return QCoreApplication::translate("SnippetImportExport", "%n snippets imported", "Import result alert: message",
                                       imported);
}

QString importSkippedText(int skipped, const QStringList& abbreviations)
{
    const QString counted = QCoreApplication::translate(
        "SnippetImportExport", "%n were left out because their abbreviation is already used.",
        "Import result alert: snippets left out for their abbreviation", skipped);
    if (abbreviations.isEmpty())
        return counted;
    // Abbreviations are outside text, shown as they are; more than were kept end in an ellipsis.
    QString names = abbreviations.join(QStringLiteral(", "));
    if (skipped > abbreviations.size())
        names += QStringLiteral(", …");
    //: Import result alert, after the count of snippets left out; the value lists their abbreviations
    return counted + QLatin1Char(' ') + QCoreApplication::translate("SnippetImportExport", "Left out: %1").arg(names);
}

QString exportFailureText()
{
    return QCoreApplication::translate("SnippetImportExport", "The file could not be written.",
                                       "Export alert: writing the file failed");
}

} // namespace zv::SnippetImportExport
