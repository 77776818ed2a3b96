#pragma once

// The suite that runs the real program against mousepad and adds snippets to its library as another computer
// does.

#include "E2ESupport.h"
#include "EditorView.h"
#include "library/SnippetStore.h"

#include <QDeadlineTimer>
#include <QString>

namespace zv::e2e {

class AppE2E : public EditorTest
{
protected:
    // Types `abbreviation` until the program has read the snippet that was just added to its file: the file watcher
    // usually sees the edit at once, the poll at the latest one interval later.
    static bool expandsOnceRead(const QString& abbreviation, const QString& expansion)
    {
        QDeadlineTimer poll(int(SnippetStore::pollInterval * 1000) + 2000);
        while (!poll.hasExpired()) {
            typeText(abbreviation);
            if (editor->becomes(expansion, 1000))
                return true;
            editor->clear();
        }
        return false;
    }
};

} // namespace zv::e2e
