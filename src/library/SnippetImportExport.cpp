#include "SnippetImportExport.h"

#include "AbbreviationRules.h"
#include "SnippetPictures.h"

#include "core/Text.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace zv::SnippetImportExport {

namespace {
constexpr int maxDerivedNameLength = 40;

QString nameFromText(const QString& text)
{
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    return text::firstGraphemes(lineEnd < 0 ? text : text.left(lineEnd), maxDerivedNameLength);
}
} // namespace

Imported withLibrary(const SnippetLibrary& library, SnippetLibrary file)
{
    QSet<QString> existing;
    for (const Snippet& s : library.snippets)
        existing.insert(text::upper(s.id));

    Imported out {library, {}};
    for (const SnippetGroup& g : file.groups) {
        if (!out.library.group(g.id))
            out.library.groups.push_back(g);
    }
    auto& list = out.library.snippets;
    for (Snippet& s : file.snippets) {
        if (s.group) {
            if (const SnippetGroup* g = out.library.group(*s.group))
                s.group = g->id;
        }
        if (existing.contains(text::upper(s.id))) {
            auto stored =
                std::find_if(list.begin(), list.end(), [&](const Snippet& o) { return text::sameId(o.id, s.id); });
            if (stored != list.end() && s.modified > stored->modified) {
                s.id = stored->id;
                *stored = s;
            }
            continue;
        }
        if (AbbreviationRules::breaksRule(s.abbreviation, s.id, list)) {
            ++out.result.skipped;
            continue;
        }
        std::erase_if(out.library.deleted, [&](const Tombstone& t) { return text::sameId(t.id, s.id); });
        list.push_back(s);
        ++out.result.imported;
    }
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

    for (const CsvImport::Row& row : rows) {
        if (AbbreviationRules::breaksRule(row.abbreviation, std::nullopt, out.library.snippets)) {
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
