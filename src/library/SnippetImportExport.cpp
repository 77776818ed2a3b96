// Moving snippets between computers and applications: library files in our own format with pictures inline,
// and CSV files from other text expanders.

#include "CsvImport.h"
#include "ZivadarItore.h"

#include "core/Files.h"
#include "core/Log.h"
#include "core/Text.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace zv {

namespace {
constexpr int maxDerivedNameLength = 40;

bool breaksAbbreviationRule(const QString& abbreviation, const std::optional<QString>& id,
                            const std::vector<Snippet>& list)
{
    return !abbreviation.isEmpty() && ZivadarItore::validateAbbreviation(abbreviation, id, list).has_value();
}

QString nameFromText(const QString& text)
{
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    return text::firstGraphemes(lineEnd < 0 ? text : text.left(lineEnd), maxDerivedNameLength);
}
} // namespace

std::optional<ImportResult> ZivadarItore::importLibrary(const QByteArray& bytes, QString* error)
{
    LibraryDecoding file = SnippetLibrary::decode(bytes);
    if (!file.ok()) {
        if (error)
            *error = file.errorText;
        return std::nullopt;
    }
    for (Snippet& s : file.library.zivadari)
        storeEmbeddedPictures(s);

    QSet<QString> existing;
    for (const Snippet& s : m_library.zivadari)
        existing.insert(text::upper(s.id));

    SnippetLibrary library = m_library;
    for (const SnippetGroup& g : file.library.groups) {
        if (!library.group(g.id))
            library.groups.push_back(g);
    }

    ImportResult result;
    auto& list = library.zivadari;
    for (Snippet& s : file.library.zivadari) {
        if (s.group) {
            if (const SnippetGroup* g = library.group(*s.group))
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
        if (breaksAbbreviationRule(s.abbreviation, s.id, list)) {
            ++result.skipped;
            continue;
        }
        std::erase_if(library.deleted, [&](const Tombstone& t) { return text::sameId(t.id, s.id); });
        list.push_back(s);
        ++result.imported;
    }
    assignAndSave(std::move(library));
    return result;
}

ImportResult ZivadarItore::importCSV(const QByteArray& bytes, const QString& groupName)
{
    const std::vector<CsvImport::Row> rows = CsvImport::rows(bytes);
    if (rows.empty())
        return {};

    const Date date = now();
    SnippetLibrary library = m_library;
    SnippetGroup group;
    group.id = text::newUuid();
    group.name = groupName;
    group.modified = date;
    library.groups.push_back(group);

    ImportResult result;
    for (const CsvImport::Row& row : rows) {
        if (breaksAbbreviationRule(row.abbreviation, std::nullopt, library.zivadari)) {
            ++result.skipped;
            continue;
        }
        Snippet s;
        s.id = text::newUuid();
        s.name = row.name.isEmpty() ? nameFromText(row.text) : row.name;
        s.abbreviation = row.abbreviation;
        s.text = row.text;
        s.group = group.id;
        s.created = s.modified = date;
        library.zivadari.push_back(std::move(s));
        ++result.imported;
    }
    assignAndSave(std::move(library));
    return result;
}

QByteArray ZivadarItore::exportData(const std::optional<QSet<QString>>& ids) const
{
    SnippetLibrary out;
    out.deleted = m_library.deleted;
    out.extra = m_library.extra;
    if (!ids) {
        out.groups = m_library.groups;
        for (const Snippet& s : m_library.zivadari)
            out.zivadari.push_back(embedPictures(s));
        return out.jsonData(false);
    }

    QSet<QString> selected;
    for (const QString& id : *ids)
        selected.insert(text::upper(id));
    QSet<QString> usedGroups;
    for (const Snippet& s : m_library.zivadari) {
        if (!selected.contains(text::upper(s.id)))
            continue;
        out.zivadari.push_back(embedPictures(s));
        if (s.group)
            usedGroups.insert(text::upper(*s.group));
    }
    for (const SnippetGroup& g : m_library.groups) {
        if (usedGroups.contains(text::upper(g.id)))
            out.groups.push_back(g);
    }
    return out.jsonData(false);
}

ImportReport ZivadarItore::importFile(const QString& path)
{
    ImportReport report;
    std::optional<ImportResult> result;
    // A chosen file may be a FIFO or a device: read only a regular file, with a bound on its size.
    const files::ReadResult read = files::readRegularFile(path, files::libraryFileLimit);
    if (read.ok()) {
        const QFileInfo info(path);
        if (info.suffix().toLower() == QLatin1String("json"))
            result = importLibrary(*read.bytes);
        else
            result = importCSV(*read.bytes, info.completeBaseName());
    } else {
        qCWarning(log::library).noquote() << "import: the chosen file could not be read:" << read.error;
    }
    if (!result) {
        report.message = QCoreApplication::translate("ZivadarItore", "This file could not be imported",
                                                     "Import alert: the chosen file was no snippets file");
        report.informativeText =
            QCoreApplication::translate("ZivadarItore", "It is not a snippets file from Lumeno Zivadari or a CSV file.",
                                        "Import alert: the chosen file was no snippets file");
        return report;
    }
    report.ok = true;
    report.result = *result;
    report.message = importResultMessage(result->imported);
    report.informativeText = result->skipped > 0 ? importSkippedText(result->skipped) : QString();
    return report;
}

std::optional<QString> ZivadarItore::exportToFile(const QString& path, const std::optional<QSet<QString>>& ids) const
{
    const QByteArray bytes = exportData(ids);
    QString error;
    if (bytes.isEmpty() || !files::writeAtomically(path, bytes, &error))
        return error.isEmpty() ? QCoreApplication::translate("ZivadarItore", "The file could not be written.",
                                                             "Export alert: writing the file failed")
                               : error;
    return std::nullopt;
}

QString ZivadarItore::importPanelMessage()
{
    return QCoreApplication::translate(
        "ZivadarItore",
        "Choose a snippets file from Lumeno Zivadari (.json), or a CSV file with abbreviation, name and text.",
        "Import panel: message above the file list");
}

QString ZivadarItore::exportPanelMessage()
{
    return QCoreApplication::translate("ZivadarItore",
                                       "The file opens in Lumeno Zivadari on a Mac, on Windows and on Linux.",
                                       "Export panel: message above the file name");
}

QString ZivadarItore::importResultMessage(int imported)
{
    return QCoreApplication::translate("ZivadarItore", "%1 snippets imported", "Import result alert: message")
        .arg(imported);
}

QString ZivadarItore::importSkippedText(int skipped)
{
    return QCoreApplication::translate("ZivadarItore", "%1 were left out because their abbreviation is already used.",
                                       "Import result alert: snippets left out for their abbreviation")
        .arg(skipped);
}

} // namespace zv
