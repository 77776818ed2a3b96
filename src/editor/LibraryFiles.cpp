#include "LibraryFiles.h"

#include "library/SnippetImportExport.h"
#include "library/SnippetStore.h"
#include "uikit/Dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <deque>

namespace zv {

namespace {

// The import results that are to be shown as alerts, in the order the imports ended. A result that ends while the
// user is in another application is kept until the user comes back to one of the program's windows: opened then,
// the alert would take the keyboard from the application they type in. One per store, a child of it, so that
// nothing kept outlives the store or the dialogs it was imported with.
class ImportAlerts : public QObject
{
public:
    static ImportAlerts& of(SnippetStore& store)
    {
        for (QObject* child : store.children()) {
            if (auto* alerts = dynamic_cast<ImportAlerts*>(child))
                return *alerts;
        }
        return *new ImportAlerts(&store);
    }

    // Shows the result now unless the user is in another application, else once a window of the program becomes
    // active.
    void show(Dialogs& dialogs, QPointer<QWidget> window, const ImportReport& report, bool userIsElsewhere)
    {
        m_kept.push_back({&dialogs, std::move(window), report});
        if (!userIsElsewhere)
            showKept();
        else
            qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The alert opens from the event loop, not while the window's activation is delivered.
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            QMetaObject::invokeMethod(this, &ImportAlerts::showKept, Qt::QueuedConnection);
        return false;
    }

private:
    struct Kept
    {
        Dialogs* dialogs;
        QPointer<QWidget> window;
        ImportReport report;
    };

    explicit ImportAlerts(SnippetStore* store)
        : QObject(store)
    { }

    // One alert after another; a result that ends while one is open joins the line behind it.
    void showKept()
    {
        qApp->removeEventFilter(this);
        if (m_showing)
            return;
        m_showing = true;
        QPointer<ImportAlerts> self(this);
        while (self && !m_kept.empty()) {
            const Kept next = m_kept.front();
            m_kept.pop_front();
            next.dialogs->inform(next.window, next.report.message, next.report.informativeText);
        }
        if (self)
            m_showing = false;
    }

    std::deque<Kept> m_kept;
    bool m_showing = false;
};

} // namespace

void LibraryFiles::importSnippets(SnippetStore& store, Dialogs& dialogs, QWidget* parent,
                                  ImportReportOnDesktop onDesktop, UserIsElsewhere elsewhere)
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
    importPath(store, dialogs, *path, parent, std::move(onDesktop), std::move(elsewhere));
}

void LibraryFiles::importPath(SnippetStore& store, Dialogs& dialogs, const QString& path, QWidget* parent,
                              ImportReportOnDesktop onDesktop, UserIsElsewhere elsewhere)
{
    importPaths(store, dialogs, {path}, parent, std::move(onDesktop), std::move(elsewhere));
}

void LibraryFiles::importPaths(SnippetStore& store, Dialogs& dialogs, const QStringList& paths, QWidget* parent,
                               ImportReportOnDesktop onDesktop, UserIsElsewhere elsewhere)
{
    if (paths.isEmpty())
        return;
    if (!elsewhere)
        elsewhere = [] { return !QApplication::activeWindow(); };
    // The import runs beside the main thread; its report comes when it is done, maybe after the window is gone,
    // and the next import starts as soon as it was told or kept to be shown.
    store.importFile(paths.first(),
                     [&store, &dialogs, rest = paths.mid(1), window = QPointer<QWidget>(parent), onDesktop,
                      elsewhere](const ImportReport& report) {
                         auto next = [&store, &dialogs, rest, window, onDesktop, elsewhere] {
                             importPaths(store, dialogs, rest, window, onDesktop, elsewhere);
                         };
                         auto alert = [&store, &dialogs, window, report, next, elsewhere] {
                             ImportAlerts::of(store).show(dialogs, window, report, elsewhere());
                             next();
                         };
                         if (!onDesktop || !elsewhere()) {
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
