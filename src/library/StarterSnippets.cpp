#include "StarterSnippets.h"

#include "core/Text.h"

#include <QCoreApplication>

namespace zv {

namespace {
QString tr(const char* text, const char* comment)
{
    return QCoreApplication::translate("StarterSnippets", text, comment);
}
} // namespace

SnippetLibrary makeExampleLibrary(Date date, const QString& prefix)
{
    SnippetGroup group {
        text::newUuid(), tr("Examples", "Name of the group of example snippets on first launch"), date, {}
    };

    const char* nameComment = "Example snippet: name";
    const struct
    {
        QString name;
        const char* ending;
        QString text;
    } rows[] = {
        { tr("Today's date", nameComment), "date", QStringLiteral("{date}") },
        { tr("Email address", nameComment), "email", QStringLiteral("you@example.com") },
        { tr("Signature", nameComment), "sig",
          tr("Best regards\nYour Name", "Example snippet: a short email signature to edit") },
        { tr("Thank you", nameComment), "thx",
          tr("Thank you very much for your help!", "Example snippet: a thank-you line") },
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
