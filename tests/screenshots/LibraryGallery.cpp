// The snippet library page as the settings window shows it, over a library of a few groups.
#include "Gallery.h"

#include "core/Clock.h"
#include "core/Defaults.h"
#include "core/Files.h"
#include "core/QtScheduler.h"
#include "editor/LibraryModel.h"
#include "editor/LibraryToolbar.h"
#include "editor/LibraryView.h"
#include "library/SnippetStore.h"
#include "uikit/QtDialogs.h"
#include "uikit/UXTheme.h"

#include <QDir>
#include <QPalette>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace zv::gallery {

namespace {

struct Library
{
    QTemporaryDir dir;
    Defaults defaults;
    QtScheduler scheduler;
    SystemClock clock;
    QtDialogs dialogs;
    std::unique_ptr<SnippetStore> store;
    std::unique_ptr<LibraryModel> model;
    QString plain;
    QString rich;
    QString emptyGroup;

    explicit Library(const QString& name)
    {
        const QString folder = QDir(dir.path()).filePath(name);
        store = std::make_unique<SnippetStore>(defaults, scheduler, clock, folder,
                                               QDir(dir.path()).filePath(QStringLiteral("cleanup.json")),
                                               [] { return QStringLiteral(";"); });
        store->load(false);
        model = std::make_unique<LibraryModel>(*store, dialogs);
        fill();
    }

    QString add(const QString& name, const QString& abbreviation, const QString& text,
                const std::optional<QString>& group, std::optional<RichText> richText = std::nullopt)
    {
        Snippet s = store->addSnippet(group);
        s.name = name;
        s.abbreviation = abbreviation;
        s.text = text;
        s.rich = std::move(richText);
        store->update(s);
        return s.id;
    }

    void fill()
    {
        const QString work = store->addGroup(QStringLiteral("Work")).id;
        const QString mail = store->addGroup(QStringLiteral("Mail replies")).id;
        emptyGroup = store->addGroup(QStringLiteral("Recipes")).id;
        plain = add(QStringLiteral("Address"), QStringLiteral(";addr"),
                    QStringLiteral("Lumeno Zivadari\n12 Harbour Street\nPort Ellen"), std::nullopt);
        add(QStringLiteral("Meeting notes"), QStringLiteral(";meet"),
            QStringLiteral("Date: {date}\nAttendees:\nDecisions:"), work);
        add(QStringLiteral("Standup 2"), QStringLiteral(";su2"), QStringLiteral("Yesterday, today, blockers."), work);
        add(QStringLiteral("Standup 10"), QStringLiteral(";su10"), QStringLiteral("Weekly summary."), work);
        add(QStringLiteral("Thanks"), QStringLiteral(";ty"), QStringLiteral("Thank you for your message!"), mail);

        RichText::Run hello;
        hello.text = QStringLiteral("Thanks for writing to ");
        RichText::Run us = hello;
        us.text = QStringLiteral("our support");
        us.bold = true;
        RichText::Run dot = hello;
        dot.text = QStringLiteral(". Two things to try:");
        RichText::Run one = hello;
        one.text = QStringLiteral("Restart the app");
        RichText::Run two = hello;
        two.text = QStringLiteral("Read the help page");
        two.link = QStringLiteral("https://example.org/help");
        two.underline = true;
        RichText text;
        text.paragraphs = {{std::nullopt, 0, {hello, us, dot}},
                           {RichText::ListKind::Number, 0, {one}},
                           {RichText::ListKind::Number, 0, {two}}};
        rich = add(QStringLiteral("Support reply"), QStringLiteral(";sup"), RichText::plainText(text.paragraphs), mail,
                   text);
    }
};

Library& library()
{
    static Library shared(QStringLiteral("Snippets"));
    return shared;
}

// The page below the toolbar, as the settings window's Zivadari section hosts them.
QWidget* window(LibraryModel& model)
{
    auto* window = new QWidget;
    UXTheme::shared().follow(window, [window](const UXColors& colors) {
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, colors.background);
        window->setPalette(palette);
        window->setAutoFillBackground(true);
    });
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 10, 0, 0);
    column->addWidget(new LibraryToolbar(model, window), 0, Qt::AlignRight);
    column->addWidget(new LibraryView(model, window), 1);
    return window;
}

QWidget* selected(const QString& id)
{
    Library& l = library();
    l.model->setSection(LibrarySection::all());
    l.model->setSearch({});
    l.model->setSelection({id});
    return window(*l.model);
}

} // namespace

QWidget* makeLibraryPlain()
{
    return selected(library().plain);
}

QWidget* makeLibraryRich()
{
    return selected(library().rich);
}

QWidget* makeLibraryRichWayland()
{
    Library& l = library();
    l.model->setWaylandSession(true);
    QWidget* shown = selected(l.rich);
    l.model->setWaylandSession(false);
    return shown;
}

QWidget* makeLibraryEmpty()
{
    Library& l = library();
    l.model->setSection(LibrarySection::group(l.emptyGroup));
    l.model->setSelection({});
    return window(*l.model);
}

QWidget* makeLibraryProblem()
{
    static Library damaged(QStringLiteral("Damaged"));
    (void)files::writeAtomically(damaged.store->libraryPath(), "{ not json"); // the store then reads a damaged file
    damaged.store->read();
    damaged.model->setSearch(QStringLiteral("zzz"));
    const auto& all = damaged.store->library().snippets;
    damaged.model->setSelection({all[0].id, all[1].id, all[2].id});
    return window(*damaged.model);
}

} // namespace zv::gallery
