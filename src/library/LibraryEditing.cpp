// The operations by which the user changes the library; each builds the new value, assigns it and saves.

#include "ZivadarItore.h"

#include "core/Defaults.h"
#include "core/Settings.h"
#include "core/Text.h"

#include <QCoreApplication>

namespace zv {

namespace {
constexpr int minAbbreviationLength = 2;
constexpr int maxAbbreviationLength = 32;

QSet<QString> upperIds(const QSet<QString>& ids)
{
    QSet<QString> result;
    for (const QString& id : ids)
        result.insert(text::upper(id));
    return result;
}

bool sameGroup(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (!a || !b)
        return !a && !b;
    return text::sameId(*a, *b);
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The abbreviation rule without the "taken" test, shared by every path that accepts abbreviations.
bool breaksShapeRule(const QString& abbreviation)
{
    const QStringList characters = text::graphemes(abbreviation);
    if (std::any_of(characters.begin(), characters.end(), ZivadarItore::isAbbreviationWhitespace))
        return true;
    return characters.size() < minAbbreviationLength || characters.size() > maxAbbreviationLength;
}
} // namespace

QString incrementDigits(const QString& digits)
{
    QString result = digits;
    for (qsizetype i = result.size() - 1; i >= 0; --i) {
        if (result.at(i) != QLatin1Char('9')) {
            result[i] = QChar(result.at(i).unicode() + 1);
            return result;
        }
        result[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + result;
}

bool ZivadarItore::isAbbreviationWhitespace(const QString& character)
{
    if (character.isEmpty())
        return false;
    const char32_t c = character.at(0).isHighSurrogate() && character.size() > 1
        ? QChar::surrogateToUcs4(character.at(0), character.at(1))
        : character.at(0).unicode();
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
        (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::optional<AbbreviationProblem> ZivadarItore::validateAbbreviation(const QString& abbreviation,
                                                                      const std::optional<QString>& excludedId,
                                                                      const std::vector<Snippet>& zivadari)
{
    if (abbreviation.isEmpty())
        return std::nullopt;
    const QStringList characters = text::graphemes(abbreviation);
    if (std::any_of(characters.begin(), characters.end(), isAbbreviationWhitespace))
        return AbbreviationProblem { AbbreviationProblem::Kind::Whitespace, {} };
    if (characters.size() < minAbbreviationLength)
        return AbbreviationProblem { AbbreviationProblem::Kind::TooShort, {} };
    if (characters.size() > maxAbbreviationLength)
        return AbbreviationProblem { AbbreviationProblem::Kind::TooLong, {} };
    for (const Snippet& s : zivadari) {
        if (text::equal(s.abbreviation, abbreviation) && !(excludedId && text::sameId(s.id, *excludedId)))
            return AbbreviationProblem { AbbreviationProblem::Kind::Taken, s.name };
    }
    return std::nullopt;
}

QString ZivadarItore::uniqueAbbreviation(const QString& abbreviation, const QSet<QString>& inUse)
{
    if (abbreviation.isEmpty())
        return {};
    qsizetype stemLength = abbreviation.size();
    while (stemLength > 0 && isAsciiDigit(abbreviation.at(stemLength - 1)))
        --stemLength;
    const QString stem = abbreviation.left(stemLength);
    const QString digits = abbreviation.mid(stemLength);
    QString suffix = digits.isEmpty() ? QStringLiteral("2") : incrementDigits(digits);
    for (;;) {
        const QString candidate = stem + suffix;
        if (text::graphemeCount(candidate) > maxAbbreviationLength)
            return {};
        if (!inUse.contains(candidate))
            return candidate;
        suffix = incrementDigits(suffix);
    }
}

std::optional<Snippet> ZivadarItore::snippet(const QString& id) const
{
    if (const Snippet* s = m_library.snippet(id))
        return *s;
    return std::nullopt;
}

QString ZivadarItore::canonicalGroupID(const QString& id) const
{
    if (const SnippetGroup* g = m_library.group(id))
        return g->id;
    return text::upper(id);
}

Snippet ZivadarItore::addSnippet(const std::optional<QString>& group)
{
    const QString pre = prefix();
    QString abbreviation;
    for (int n = 1;; ++n) {
        abbreviation = pre + QStringLiteral("new") + QString::number(n);
        const bool used = std::any_of(m_library.zivadari.begin(), m_library.zivadari.end(),
                                      [&](const Snippet& s) { return s.abbreviation == abbreviation; });
        if (!used)
            break;
    }
    Snippet snippet;
    snippet.id = text::newUuid();
    snippet.name = QCoreApplication::translate("ZivadarItore", "New Snippet", "Snippet list: name of a new snippet");
    snippet.abbreviation = abbreviation;
    snippet.group = group;
    snippet.created = snippet.modified = now();

    SnippetLibrary library = m_library;
    library.zivadari.push_back(snippet);
    assignAndSave(std::move(library));
    return snippet;
}

SnippetGroup ZivadarItore::addGroup(const QString& name)
{
    SnippetGroup group;
    group.id = text::newUuid();
    group.name = name;
    group.modified = now();
    SnippetLibrary library = m_library;
    library.groups.push_back(group);
    assignAndSave(std::move(library));
    return group;
}

void ZivadarItore::update(Snippet snippet)
{
    auto stored = std::find_if(m_library.zivadari.begin(), m_library.zivadari.end(),
                               [&](const Snippet& s) { return text::sameId(s.id, snippet.id); });
    if (stored == m_library.zivadari.end())
        return;
    snippet.id = stored->id;
    if (snippet.group)
        snippet.group = canonicalGroupID(*snippet.group);
    if (snippet == *stored)
        return;
    snippet.modified = std::max(now(), stored->modified.plus(1));

    SnippetLibrary library = m_library;
    library.zivadari[size_t(stored - m_library.zivadari.begin())] = std::move(snippet);
    assignAndSave(std::move(library));
}

std::vector<QString> ZivadarItore::duplicate(const QSet<QString>& ids)
{
    const QSet<QString> selected = upperIds(ids);
    const bool any = std::any_of(m_library.zivadari.begin(), m_library.zivadari.end(),
                                 [&](const Snippet& s) { return selected.contains(text::upper(s.id)); });
    if (!any)
        return {};

    QSet<QString> inUse;
    for (const Snippet& s : m_library.zivadari)
        inUse.insert(s.abbreviation);

    std::vector<QString> copies;
    std::vector<Snippet> list;
    const Date date = now();
    for (const Snippet& s : m_library.zivadari) {
        list.push_back(s);
        if (!selected.contains(text::upper(s.id)))
            continue;
        Snippet copy = s;
        copy.id = text::newUuid();
        copy.name = s.name.isEmpty()
            ? QString()
            : QCoreApplication::translate("ZivadarItore", "%1 copy", "Snippet list: name of a duplicated snippet")
                  .arg(s.name);
        copy.abbreviation = uniqueAbbreviation(s.abbreviation, inUse);
        if (!copy.abbreviation.isEmpty())
            inUse.insert(copy.abbreviation);
        copy.created = copy.modified = date;
        copies.push_back(copy.id);
        list.push_back(std::move(copy));
    }
    SnippetLibrary library = m_library;
    library.zivadari = std::move(list);
    assignAndSave(std::move(library));
    return copies;
}

void ZivadarItore::deleteZivadari(const QSet<QString>& ids)
{
    const QSet<QString> selected = upperIds(ids);
    SnippetLibrary library = m_library;
    std::erase_if(library.zivadari, [&](const Snippet& s) { return selected.contains(text::upper(s.id)); });
    setLibrary(library);

    const Date date = now();
    for (const QString& id : selected)
        library.deleted.push_back(Tombstone { id, date });
    assignAndSave(std::move(library));
}

void ZivadarItore::deleteGroup(const QString& id)
{
    const QString groupId = text::upper(id);
    SnippetLibrary library = m_library;
    std::vector<QString> members;
    for (const Snippet& s : library.zivadari) {
        if (s.group && text::sameId(*s.group, groupId))
            members.push_back(s.id);
    }
    std::erase_if(library.groups, [&](const SnippetGroup& g) { return text::sameId(g.id, groupId); });
    setLibrary(library);
    std::erase_if(library.zivadari, [&](const Snippet& s) { return s.group && text::sameId(*s.group, groupId); });
    setLibrary(library);

    const Date date = now();
    library.deleted.push_back(Tombstone { groupId, date });
    for (const QString& member : members)
        library.deleted.push_back(Tombstone { member, date });
    assignAndSave(std::move(library));
}

void ZivadarItore::move(const QSet<QString>& ids, const std::optional<QString>& group)
{
    const QSet<QString> selected = upperIds(ids);
    const std::optional<QString> target = group ? std::optional(canonicalGroupID(*group)) : std::nullopt;
    SnippetLibrary library = m_library;
    const Date date = now();
    for (Snippet& s : library.zivadari) {
        if (!selected.contains(text::upper(s.id)) || sameGroup(s.group, target))
            continue;
        s.group = target;
        s.modified = date;
    }
    assignAndSave(std::move(library));
}

void ZivadarItore::renameGroup(const QString& id, const QString& name)
{
    SnippetLibrary library = m_library;
    auto group = std::find_if(library.groups.begin(), library.groups.end(),
                              [&](const SnippetGroup& g) { return text::sameId(g.id, id); });
    if (group == library.groups.end() || group->name == name)
        return;
    group->name = name;
    group->modified = now();
    assignAndSave(std::move(library));
}

bool ZivadarItore::usesCustomFolder() const
{
    return normalizedFolder(m_folder) != normalizedFolder(defaultFolder());
}

void ZivadarItore::changeFolder(const std::optional<QString>& folder)
{
    const QString target = normalizedFolder(folder.value_or(defaultFolder())).value_or(defaultFolder());
    if (target == normalizedFolder(m_folder))
        return;
    const QString oldPictures = picturesFolder();
    setFolder(target);
    if (folder)
        settings::zivadariFolder.write(m_defaults, target);
    else
        settings::zivadariFolder.remove(m_defaults);
    copyPictures(oldPictures, picturesFolder());
    m_lastSeen.reset();
    m_lastSeenBytes.clear();
    m_fileBase.reset();
    setProblem(ProblemKind::None);
    save(true);
    startWatching();
}

std::pair<int, int> ZivadarItore::changePrefix(const QString& oldPrefix, const QString& newPrefix)
{
    if (oldPrefix.isEmpty() || oldPrefix == newPrefix)
        return { 0, 0 };
    const int prefixLength = text::graphemeCount(oldPrefix);
    SnippetLibrary library = m_library;
    auto& list = library.zivadari;
    int changed = 0;
    int unchanged = 0;
    const Date date = now();
    for (Snippet& s : list) {
        if (!s.abbreviation.startsWith(oldPrefix))
            continue;
        // The prefix must end on a character boundary: a mark joined to its last character is not the prefix.
        const QStringList characters = text::graphemes(s.abbreviation);
        if (characters.mid(0, prefixLength).join(QString()) != oldPrefix)
            continue;
        const QString candidate = newPrefix + characters.mid(prefixLength).join(QString());
        const bool taken = std::any_of(list.begin(), list.end(), [&](const Snippet& other) {
            return !text::sameId(other.id, s.id) && text::equal(other.abbreviation, candidate);
        });
        if (!candidate.isEmpty() && (breaksShapeRule(candidate) || taken)) {
            ++unchanged;
            continue;
        }
        s.abbreviation = candidate;
        s.modified = date;
        ++changed;
    }
    assignAndSave(std::move(library));
    return { changed, unchanged };
}

} // namespace zv
