#include "SnippetImportExport.h"

#include "AbbreviationRules.h"
#include "SnippetPictures.h"

#include "core/Text.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMultiHash>

#include <algorithm>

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
    explicit TakenAbbreviations(const std::vector<Snippet>& snippets)
    {
        m_users.reserve(qsizetype(snippets.size()));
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
    Imported out {library, {}};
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
            ++out.result.skipped;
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

Imported withCsvRows(const SnippetLibrary& library, const std::vector<CsvImport::Row>& rows, const QString& groupName,
                     Date now)
{
    Imported out {library, {}};
    SnippetGroup group;
    group.id = text::newUuid();
    group.name = groupName;
    group.modified = now;
    out.library.groups.push_back(group);

    out.library.snippets.reserve(library.snippets.size() + rows.size());
    TakenAbbreviations taken(out.library.snippets);
    for (const CsvImport::Row& row : rows) {
        if (taken.breaksRule(row.abbreviation, QString())) {
            ++out.result.skipped;
            continue;
        }
        Snippet s;
        s.id = text::newUuid();
        s.name = row.name.isEmpty() ? nameFromText(row.text) : row.name;
        s.abbreviation = row.abbreviation;
        s.text = row.text;
        s.group = group.id;
        s.created = s.modified = now;
        taken.add(s);
        out.library.snippets.push_back(std::move(s));
        ++out.result.imported;
    }
    return out;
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

bool isLibraryFile(const QString& path)
{
    return QFileInfo(path).suffix().toLower() == QLatin1String("json");
}

ImportReport report(const Result<ImportResult>& result)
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
    report.informativeText = result->skipped > 0 ? importSkippedText(result->skipped) : QString();
    return report;
}

QString importPanelMessage()
{
    return QCoreApplication::translate(
        "SnippetImportExport",
        "Choose a snippets file from Lumeno Zivadari (.json), or a CSV file with abbreviation, name and text.",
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

QString importSkippedText(int skipped)
{
    return QCoreApplication::translate("SnippetImportExport",
                                       "%n were left out because their abbreviation is already used.",
                                       "Import result alert: snippets left out for their abbreviation", skipped);
}

QString exportFailureText()
{
    return QCoreApplication::translate("SnippetImportExport", "The file could not be written.",
                                       "Export alert: writing the file failed");
}

} // namespace zv::SnippetImportExport
