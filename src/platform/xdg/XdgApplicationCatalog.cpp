#include "XdgApplicationCatalog.h"

#include "DesktopEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>

#include <tuple>

namespace zv {

namespace {

const QString applicationType = QStringLiteral("Application");

// The words of an Exec value: blanks separate them, double quotes group them (with \" inside).
QStringList execWords(const QString& exec)
{
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted && c == u'\\' && i + 1 < exec.size()) {
            word += exec[++i];
        } else if (c == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && c.isSpace()) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

// The program's words: "env NAME=value program args" starts the program after the settings.
QStringList programWords(const DesktopEntry& entry)
{
    QStringList words = execWords(entry.value(QStringLiteral("Exec")).value_or(QString()));
    if (!words.isEmpty() && QFileInfo(words.first()).fileName() == QLatin1String("env")) {
        words.removeFirst();
        while (!words.isEmpty() && words.first().contains(u'=') && !words.first().startsWith(u'-'))
            words.removeFirst();
    }
    return words;
}

QString unescaped(const QString& value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        switch (value[++i].unicode()) {
        case 's':
            text += u' ';
            break;
        case 'n':
            text += u'\n';
            break;
        case 't':
            text += u'\t';
            break;
        case 'r':
            text += u'\r';
            break;
        default:
            text += value[i];
            break;
        }
    }
    return text;
}

// Which of several entries of one window class the list shows: the one naming its class, then the plain program
// without arguments (Mousepad rather than its own "--preferences" entry), then the shorter desktop id.
using Precedence = std::tuple<bool, bool, qsizetype, QString>;

struct Candidate
{
    InstalledApplication application;
    Precedence precedence;
};

std::optional<Candidate> candidate(const QString& text, const QString& desktopId, const QString& language)
{
    const DesktopEntry entry = DesktopEntry::parse(text);
    if (entry.value(QStringLiteral("Type")) != applicationType || entry.boolean(QStringLiteral("NoDisplay"), false) ||
        entry.boolean(QStringLiteral("Hidden"), false) || entry.boolean(QStringLiteral("Terminal"), false))
        return std::nullopt;
    const QString identifier = XdgApplicationCatalog::windowClass(entry);
    const QString name = XdgApplicationCatalog::localized(entry, QStringLiteral("Name"), language);
    if (identifier.isEmpty() || name.isEmpty())
        return std::nullopt;
    const QString icon = entry.value(QStringLiteral("Icon")).value_or(QString());
    QStringList arguments = programWords(entry).mid(1);
    arguments.removeIf([](const QString& word) { return word.startsWith(u'%'); });
    const bool namesClass = entry.value(QStringLiteral("StartupWMClass")).has_value() ||
        entry.value(QStringLiteral("X-Flatpak")).has_value();
    return Candidate {{identifier, name, unescaped(icon), desktopId},
                      {!namesClass, !arguments.isEmpty(), desktopId.size(), desktopId}};
}

} // namespace

XdgApplicationCatalog::XdgApplicationCatalog(QStringList folders, QString language)
    : m_folders(std::move(folders))
    , m_language(std::move(language))
{ }

QStringList XdgApplicationCatalog::standardFolders()
{
    QStringList folders;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    folders.append(home + QStringLiteral("/applications"));
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts))
        folders.append(dir + QStringLiteral("/applications"));
    return folders;
}

std::vector<InstalledApplication> XdgApplicationCatalog::applications() const
{
    QSet<QString> seenIds;
    QHash<QString, Candidate> byIdentifier;
    std::vector<QString> order;
    for (const QString& folder : m_folders) {
        const QDir root(folder);
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString id = root.relativeFilePath(path);
            id.chop(8); // ".desktop"
            id.replace(u'/', u'-');
            if (seenIds.contains(id))
                continue;
            seenIds.insert(id);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            std::optional<Candidate> found = candidate(QString::fromUtf8(file.readAll()), id, m_language);
            if (!found)
                continue;
            // Identifiers match without case: two spellings are one application.
            const QString key = found->application.identifier.toCaseFolded();
            const auto existing = byIdentifier.constFind(key);
            if (existing == byIdentifier.constEnd())
                order.push_back(key);
            if (existing == byIdentifier.constEnd() || found->precedence < existing->precedence)
                byIdentifier.insert(key, std::move(*found));
        }
    }
    std::vector<InstalledApplication> list;
    list.reserve(order.size());
    for (const QString& key : order)
        list.push_back(byIdentifier.value(key).application);
    return list;
}

QString XdgApplicationCatalog::windowClass(const DesktopEntry& entry)
{
    if (const std::optional<QString> named = entry.value(QStringLiteral("StartupWMClass")); named && !named->isEmpty())
        return unescaped(*named);
    if (const std::optional<QString> flatpak = entry.value(QStringLiteral("X-Flatpak")); flatpak && !flatpak->isEmpty())
        return unescaped(*flatpak);
    // Without a named class, the program's name: the instance part of its windows' class as X11 toolkits set it
    // (featherpad, gnome-text-editor), which the match compares without case.
    const QStringList words = programWords(entry);
    if (words.isEmpty())
        return {};
    return QFileInfo(words.first()).fileName();
}

QString XdgApplicationCatalog::localized(const DesktopEntry& entry, const QString& key, const QString& language)
{
    const QString lang = language.section(u'.', 0, 0).section(u'@', 0, 0);
    QStringList keys;
    if (!lang.isEmpty()) {
        keys.append(key + u'[' + lang + u']');
        if (lang.contains(u'_'))
            keys.append(key + u'[' + lang.section(u'_', 0, 0) + u']');
    }
    keys.append(key);
    for (const QString& k : keys)
        if (const std::optional<QString> value = entry.value(k); value && !value->isEmpty())
            return unescaped(*value);
    return {};
}

} // namespace zv
