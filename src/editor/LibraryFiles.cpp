#include "LibraryFiles.h"

#include "library/SnippetImportExport.h"
#include "library/SnippetStore.h"
#include "uikit/Dialogs.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace zv {

void LibraryFiles::importSnippets(SnippetStore& store, Dialogs& dialogs, QWidget* parent,
                                  ImportReportOnDesktop onDesktop)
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
    importPath(store, dialogs, *path, parent, std::move(onDesktop));
}

void LibraryFiles::importPath(SnippetStore& store, Dialogs& dialogs, const QString& path, QWidget* parent,
                              ImportReportOnDesktop onDesktop)
{
    importPaths(store, dialogs, {path}, parent, std::move(onDesktop));
}

void LibraryFiles::importPaths(SnippetStore& store, Dialogs& dialogs, const QStringList& paths, QWidget* parent,
                               ImportReportOnDesktop onDesktop)
{
    if (paths.isEmpty())
        return;
    // The import runs beside the main thread; its report comes when it is done, maybe after the window is gone.
    store.importFile(paths.first(),
                     [&store, &dialogs, rest = paths.mid(1), window = QPointer<QWidget>(parent),
                      onDesktop](const ImportReport& report) {
                         auto next = [&store, &dialogs, rest, window, onDesktop] {
                             importPaths(store, dialogs, rest, window, onDesktop);
                         };
                         auto alert = [&dialogs, window, report, next] {
                             dialogs.inform(window, report.message, report.informativeText);
                             next();
                         };
                         if (!onDesktop || QApplication::activeWindow()) {
                             alert();
                             return;
                         }
                         onDesktop(report, [alert, next](bool shown) { shown ? next() : alert(); });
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
