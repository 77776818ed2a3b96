#pragma once

#include "uikit/Dialogs.h"

#include <deque>
#include <vector>

namespace zv::test {

// Dialogs answered from queues: each call records what was asked and takes the next answer (cancel when none
// is queued).
class FakeDialogs final : public Dialogs
{
public:
    struct Shown
    {
        QString kind; // "confirm", "inform", "askText", "open", "save", "folder"
        QString message;
        QString informativeText;
        QString detail; // confirm title, initial text, proposed name
        QString title; // a chooser's window title
    };

    bool confirm(QWidget*, const Confirmation& c) override
    {
        shown.push_back({QStringLiteral("confirm"), c.message, c.informativeText, c.confirmTitle, {}});
        return take(confirmations, false);
    }
    void inform(QWidget*, const QString& message, const QString& informativeText) override
    {
        shown.push_back({QStringLiteral("inform"), message, informativeText, {}, {}});
    }
    std::optional<QString> askText(QWidget*, const TextRequest& r) override
    {
        shown.push_back({QStringLiteral("askText"), r.message, {}, r.initialText, {}});
        return take(texts, std::optional<QString>());
    }
    std::optional<QString> chooseFileToOpen(QWidget*, const FileRequest& r) override
    {
        shown.push_back({QStringLiteral("open"), r.message, {}, {}, r.title});
        openFilters = r.nameFilters;
        return take(files, std::optional<QString>());
    }
    std::optional<QString> chooseFileToSave(QWidget*, const FileRequest& r) override
    {
        shown.push_back({QStringLiteral("save"), r.message, {}, r.proposedName, r.title});
        return take(files, std::optional<QString>());
    }

    std::optional<QString> chooseFolder(QWidget* parent, const FolderRequest& r) override
    {
        shown.push_back({QStringLiteral("folder"), r.message, r.prompt, r.startDirectory.value_or(QString()), r.title});
        folderParents.push_back(parent);
        return take(folders, std::optional<QString>());
    }

    std::deque<bool> confirmations;
    std::deque<std::optional<QString>> folders;
    std::vector<QWidget*> folderParents;
    std::deque<std::optional<QString>> texts;
    std::deque<std::optional<QString>> files;
    QStringList openFilters; // the name filters of the last file chooser to open
    std::vector<Shown> shown;

private:
    template <typename T> static T take(std::deque<T>& queue, T fallback)
    {
        if (queue.empty())
            return fallback;
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

} // namespace zv::test
