#include "LibraryFiles.h"

#include "library/SnippetImportExport.h"
#include "library/SnippetStore.h"
#include "uikit/Dialogs.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace zv {

void LibraryFiles::importSnippets(SnippetStore& store, Dialogs& dialogs, QWidget* parent)
{
    FileRequest request;
    //: The import file chooser's window title
    request.title = QCoreApplication::translate("LibraryFiles", "Import Zivadari");
    request.message = SnippetImportExport::importPanelMessage();
    request.nameFilters = {
        QCoreApplication::translate("LibraryFiles", "Snippet files (*.json *.csv *.txt *.yml *.yaml)"),
        QCoreApplication::translate("LibraryFiles", "All files (*)")};
    const std::optional<QString> path = dialogs.chooseFileToOpen(parent, request);
    if (!path || path->isEmpty())
        return;
    importPath(store, dialogs, *path, parent);
}

void LibraryFiles::importPath(SnippetStore& store, Dialogs& dialogs, const QString& path, QWidget* parent)
{
    importPaths(store, dialogs, {path}, parent);
}

void LibraryFiles::importPaths(SnippetStore& store, Dialogs& dialogs, const QStringList& paths, QWidget* parent)
{
    if (paths.isEmpty())
        return;
    // The import runs beside the main thread; its report comes when it is done, maybe after the window is gone.
    store.importFile(
        paths.first(),
        [&store, &dialogs, rest = paths.mid(1), window = QPointer<QWidget>(parent)](const ImportReport& report) {
            dialogs.inform(window, report.message, report.informativeText);
            importPaths(store, dialogs, rest, window);
        });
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
