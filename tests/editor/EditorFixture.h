#pragma once

#include "editor/LibraryModel.h"
#include "library/StoreFixture.h"
#include "support/FakeDialogs.h"

#include <memory>

namespace zv::test {

// A store on a fresh folder with a library model over it, and dialogs answered from a script.
class EditorFixture : public StoreFixture
{
protected:
    void SetUp() override
    {
        store = makeStore();
        store->load(false);
        model = std::make_unique<LibraryModel>(*store, dialogs);
    }

    // Adds a snippet with these fields and returns its id.
    QString add(const QString& name, const QString& abbreviation = {}, const QString& text = {},
                std::optional<QString> group = std::nullopt)
    {
        Snippet s = store->addSnippet(group);
        s.name = name;
        s.abbreviation = abbreviation;
        s.text = text;
        store->update(s);
        return s.id;
    }

    QString addGroup(const QString& name) { return store->addGroup(name).id; }

    QStringList visibleNames() const
    {
        QStringList names;
        for (const Snippet& s : model->visibleSnippets())
            names.push_back(s.name);
        return names;
    }

    FakeDialogs dialogs;
    std::unique_ptr<SnippetStore> store;
    std::unique_ptr<LibraryModel> model;
};

} // namespace zv::test
