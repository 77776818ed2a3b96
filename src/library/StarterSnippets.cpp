#include "StarterSnippets.h"

#include "core/Text.h"

#include <QCoreApplication>

namespace zv {

namespace {
// The translators' context of the example texts.
struct StarterSnippets
{
    Q_DECLARE_TR_FUNCTIONS(StarterSnippets)
};
} // namespace

SnippetLibrary makeExampleLibrary(Date date, const QString& prefix)
{
    SnippetGroup group {text::newUuid(),
                        StarterSnippets::tr("Examples", "Name of the group of example snippets on first launch"),
                        date,
                        {}};

    const struct
    {
        QString name;
        const char* ending;
        QString text;
    } rows[] = {
        {StarterSnippets::tr("Today's date", "Example snippet: name"), "date", QStringLiteral("{date}")},
        {StarterSnippets::tr("Email address", "Example snippet: name"), "email", QStringLiteral("you@example.com")},
        {StarterSnippets::tr("Signature", "Example snippet: name"), "sig",
         StarterSnippets::tr("Best regards\nYour Name", "Example snippet: a short email signature to edit")},
        {StarterSnippets::tr("Thank you", "Example snippet: name"), "thx",
         StarterSnippets::tr("Thank you very much for your help!", "Example snippet: a thank-you line")},
    };

    SnippetLibrary library;
    for (const auto& row : rows) {
        Snippet s;
        s.id = text::newUuid();
        s.name = row.name;
        s.abbreviation = prefix + QLatin1String(row.ending);
        s.text = row.text;
        s.group = group.id;
        s.created = date;
        s.modified = date;
        library.snippets.push_back(std::move(s));
    }
    library.groups.push_back(std::move(group));
    return library;
}

} // namespace zv
