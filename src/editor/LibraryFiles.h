#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace zv {

class Dialogs;
class SnippetStore;
struct ImportReport;

// Tells an import's result on the desktop (a notification) instead of in an alert; `told` learns whether the
// desktop showed it, and the alert shows when it did not.
using ImportReportOnDesktop = std::function<void(const ImportReport& report, std::function<void(bool shown)> told)>;
// Whether the user is in another application now. Without it, no window of the program being active counts as that;
// but no window is active for a moment after a chooser closes, too, so the application passes what the desktop says.
using UserIsElsewhere = std::function<bool()>;

// The user's side of importing and exporting snippet files: the open panel, the result alert and the save
// panel around the store's own import and export. The page's "Export Selected…" and the window's Import and
// Export menu items call these.
class LibraryFiles
{
public:
    // Asks for a JSON or CSV file, imports it and tells the result (or that the file was no snippets file).
    // An import runs beside the main thread: when it ends while none of the program's windows is active (the
    // user went on elsewhere), the result goes to `onDesktop`, where given, rather than into an alert. Where the
    // desktop cannot show it, the alert waits until one of the program's windows becomes active: opened at once,
    // it would take the keyboard from the application the user types in.
    static void importSnippets(SnippetStore& store, Dialogs& dialogs, QWidget* parent = nullptr,
                               ImportReportOnDesktop onDesktop = {}, UserIsElsewhere elsewhere = {});
    // Imports the file or folder at `path` (another text expander's folder too) and tells the result.
    static void importPath(SnippetStore& store, Dialogs& dialogs, const QString& path, QWidget* parent = nullptr,
                           ImportReportOnDesktop onDesktop = {}, UserIsElsewhere elsewhere = {});
    // The same for each path in turn, the next once the result of the one before is told.
    static void importPaths(SnippetStore& store, Dialogs& dialogs, const QStringList& paths, QWidget* parent = nullptr,
                            ImportReportOnDesktop onDesktop = {}, UserIsElsewhere elsewhere = {});
    // Asks where to save and writes the snippets with these ids (none: all of them); a failure is shown.
    static void exportSnippets(SnippetStore& store, Dialogs& dialogs, const std::optional<QSet<QString>>& ids,
                               QWidget* parent = nullptr);
};

} // namespace zv
