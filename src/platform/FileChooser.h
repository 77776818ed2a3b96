#pragma once

#include <QString>
#include <QStringList>

namespace zv {

// One file to choose with the desktop's own chooser, which has the user's bookmarks, recent files and places.
struct FileChoice
{
    enum class Kind { Open, Save };

    Kind kind = Kind::Open;
    QString title; // the chooser's window title: the only place where this chooser shows an explanation
    QString acceptLabel; // empty: the chooser's own
    QStringList nameFilters; // Qt's ("JSON (*.json)")
    QString currentFolder; // empty: the chooser's choice
    QString currentName; // the name offered when saving
};

// What came of a choice: a file, the user's cancel, or no chooser that answered (then the program shows its own).
struct FileChooserAnswer
{
    enum class Outcome { Chosen, Cancelled, Failed };

    Outcome outcome = Outcome::Failed;
    QString path; // with Chosen: a local file's path

    bool operator==(const FileChooserAnswer&) const = default;
};

// The desktop's file chooser (the FileChooser portal). It is asked only while it is available; it waits for the
// user's answer in a local event loop, as a modal dialog does.
class FileChooser
{
public:
    virtual ~FileChooser() = default;

    virtual bool isAvailable() = 0;
    // `parentWindow`: the window the chooser belongs to, as the portal names windows ("x11:1a00004"); empty: none.
    virtual FileChooserAnswer choose(const FileChoice& choice, const QString& parentWindow) = 0;
};

} // namespace zv
