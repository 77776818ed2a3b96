#include "LibraryFiles.h"

#include "library/SnippetImportExport.h"
#include "library/SnippetStore.h"
#include "uikit/Dialogs.h"

#include <QCoreApplication>

namespace zv {

void LibraryFiles::importSnippets(SnippetStore& store, Dialogs& dialogs, QWidget* parent)
{
    const QStringList filters {QCoreApplication::translate("LibraryFiles", "Snippet files (*.json *.csv *.txt)"),
                               QCoreApplication::translate("LibraryFiles", "All files (*)")};
    const std::optional<QString> path =
        dialogs.chooseFileToOpen(parent, SnippetImportExport::importPanelMessage(), filters);
    if (!path || path->isEmpty())
        return;
    const ImportReport report = store.importFile(*path);
    if (!report.ok) {
        dialogs.inform(parent, report.message, report.informativeText);
        return;
    }
    showImportResult(dialogs, parent, report.result.imported, report.result.skipped);
}

void LibraryFiles::showImportResult(Dialogs& dialogs, QWidget* parent, int imported, int skipped)
{
    dialogs.inform(parent, SnippetImportExport::importResultMessage(imported),
                   skipped > 0 ? SnippetImportExport::importSkippedText(skipped) : QString());
}

void LibraryFiles::exportSnippets(SnippetStore& store, Dialogs& dialogs, const std::optional<QSet<QString>>& ids,
                                  QWidget* parent)
{
    const QStringList filters {QCoreApplication::translate("LibraryFiles", "JSON (*.json)")};
    const std::optional<QString> path = dialogs.chooseFileToSave(parent, SnippetImportExport::exportPanelMessage(),
                                                                 QStringLiteral("zivadari.json"), filters);
    if (!path || path->isEmpty())
        return;
    const Result<void> written = store.exportToFile(*path, ids);
    if (!written.ok())
        dialogs.inform(parent, SnippetImportExport::exportFailureText(), written.error());
}

} // namespace zv
