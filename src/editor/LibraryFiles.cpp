#include "LibraryFiles.h"

#include "library/SnippetImportExport.h"
#include "library/SnippetStore.h"
#include "uikit/Dialogs.h"

#include <QCoreApplication>

namespace zv {

void LibraryFiles::importSnippets(SnippetStore& store, Dialogs& dialogs, QWidget* parent)
{
    FileRequest request;
    //: The import file chooser's window title
    request.title = QCoreApplication::translate("LibraryFiles", "Import Zivadari");
    request.message = SnippetImportExport::importPanelMessage();
    request.nameFilters = {QCoreApplication::translate("LibraryFiles", "Snippet files (*.json *.csv *.txt)"),
                           QCoreApplication::translate("LibraryFiles", "All files (*)")};
    const std::optional<QString> path = dialogs.chooseFileToOpen(parent, request);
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
    FileRequest request;
    //: The export file chooser's window title
    request.title = QCoreApplication::translate("LibraryFiles", "Export Zivadari");
    request.message = SnippetImportExport::exportPanelMessage();
    request.nameFilters = {QCoreApplication::translate("LibraryFiles", "JSON (*.json)")};
    request.proposedName = QStringLiteral("zivadari.json");
    const std::optional<QString> path = dialogs.chooseFileToSave(parent, request);
    if (!path || path->isEmpty())
        return;
    const Result<void> written = store.exportToFile(*path, ids);
    if (!written.ok())
        dialogs.inform(parent, SnippetImportExport::exportFailureText(), written.error());
}

} // namespace zv
