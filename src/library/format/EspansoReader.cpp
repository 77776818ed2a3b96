#include "EspansoReader.h"

#include "core/Files.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>

#include <yaml-cpp/yaml.h>

#include <algorithm>

namespace zv::EspansoReader {

namespace {

// A file that is no match file: where, and why.
struct Malformed
{
    int line = 0; // 1-based; 0: unknown
    QString why;
};

[[noreturn]] void fail(const YAML::Node& node, const QString& why)
{
    throw Malformed {node.Mark().is_null() ? 0 : node.Mark().line + 1, why};
}

QString scalar(const YAML::Node& node, const char* what)
{
    if (!node.IsScalar())
        fail(node, QCoreApplication::translate("EspansoReader", "“%1” is not a text.").arg(QLatin1String(what)));
    return QString::fromStdString(node.Scalar());
}

bool isTrue(const YAML::Node& node)
{
    if (!node || !node.IsScalar())
        return false;
    const std::string value = node.Scalar();
    return value == "true" || value == "True" || value == "TRUE" || value == "yes";
}

// A variable as a replacement may use it ("{{name}}").
struct Variable
{
    QString type;
    YAML::Node params;
};

using Variables = QHash<QString, Variable>;

void addVariables(const YAML::Node& list, Variables& into)
{
    if (!list)
        return;
    if (!list.IsSequence())
        fail(list, QCoreApplication::translate("EspansoReader", "“vars” is not a list."));
    for (const YAML::Node& var : list) {
        if (!var.IsMap() || !var["name"])
            fail(var, QCoreApplication::translate("EspansoReader", "A variable has no name."));
        into.insert(scalar(var["name"], "name"),
                    {var["type"] ? scalar(var["type"], "type") : QString(), var["params"]});
    }
}

// What a variable of `type` is, for the note that it has no equal here.
QString variableKind(const QString& type)
{
    if (type == QLatin1String("shell"))
        return QCoreApplication::translate("EspansoReader", "shell command");
    if (type == QLatin1String("script"))
        return QCoreApplication::translate("EspansoReader", "script");
    if (type == QLatin1String("form"))
        return QCoreApplication::translate("EspansoReader", "form");
    if (type == QLatin1String("choice"))
        return QCoreApplication::translate("EspansoReader", "choice list");
    if (type == QLatin1String("random"))
        return QCoreApplication::translate("EspansoReader", "random choice");
    if (type == QLatin1String("echo"))
        return QCoreApplication::translate("EspansoReader", "fixed value");
    if (type == QLatin1String("match"))
        return QCoreApplication::translate("EspansoReader", "nested match");
    return QCoreApplication::translate("EspansoReader", "%1 variable")
        .arg(type.isEmpty() ? QCoreApplication::translate("EspansoReader", "untyped") : type);
}

// The placeholder of ours a variable stands for, or none.
std::optional<QString> placeholderFor(const Variable& var)
{
    if (var.type == QLatin1String("clipboard"))
        return QStringLiteral("{clipboard}");
    if (var.type != QLatin1String("date") || !var.params || !var.params.IsMap() || !var.params["format"])
        return std::nullopt;
    // A shifted date or another locale than the user's has no equal.
    if (var.params["offset"] || var.params["locale"])
        return std::nullopt;
    const std::optional<QString> pattern = PeerSnippetText::datePattern(scalar(var.params["format"], "format"));
    if (!pattern)
        return std::nullopt;
    return QStringLiteral("{date:%1}").arg(*pattern);
}

// The replacement in our placeholder language: the caret mark and the variables that have an equal are turned,
// the others stay as written and are noted.
QString convertedText(QString text, const Variables& vars, const QString& snippet, std::vector<PeerNote>& notes)
{
    QString out;
    qsizetype at = 0;
    QStringList noted;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(QLatin1String("{{"), at);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1String("}}"), open + 2);
        if (close < 0) {
            out += text.mid(at);
            break;
        }
        out += text.mid(at, open - at);
        const QString name = text.mid(open + 2, close - open - 2).trimmed();
        const auto var = vars.constFind(name);
        const std::optional<QString> placeholder = var == vars.cend() ? std::nullopt : placeholderFor(*var);
        if (placeholder) {
            out += *placeholder;
        } else {
            out += text.mid(open, close + 2 - open);
            const QString kind = var == vars.cend()
                ? QCoreApplication::translate("EspansoReader", "variable “%1”").arg(name)
                : var->type == QLatin1String("date")
                ? QCoreApplication::translate("EspansoReader", "date in a format with no equal")
                : variableKind(var->type);
            if (!noted.contains(kind)) {
                noted << kind;
                notes.push_back({snippet, kind});
            }
        }
        at = close + 2;
    }
    // One caret mark only: a second one stays as written.
    const qsizetype caret = out.indexOf(QLatin1String("$|$"));
    if (caret >= 0)
        out.replace(caret, 3, QStringLiteral("{cursor}"));
    return out;
}

QStringList triggersOf(const YAML::Node& match)
{
    QStringList triggers;
    if (const YAML::Node one = match["trigger"])
        triggers << scalar(one, "trigger");
    if (const YAML::Node many = match["triggers"]) {
        if (!many.IsSequence())
            fail(many, QCoreApplication::translate("EspansoReader", "“triggers” is not a list."));
        for (const YAML::Node& t : many)
            triggers << scalar(t, "triggers");
    }
    return triggers;
}

void readMatch(const YAML::Node& match, const Variables& globals, const QString& group, PeerSnippets& out)
{
    if (!match.IsMap())
        fail(match, QCoreApplication::translate("EspansoReader", "A match is not a set of keys and values."));
    const QStringList triggers = triggersOf(match);
    const bool regex = bool(match["regex"]);
    if (triggers.isEmpty() && !regex)
        fail(match, QCoreApplication::translate("EspansoReader", "A match has no trigger."));
    const QString label = match["label"] ? scalar(match["label"], "label") : QString();
    const QString known = !label.isEmpty() ? label : triggers.isEmpty() ? scalar(match["regex"], "regex") : triggers[0];

    QString text;
    std::vector<PeerNote> notes;
    Variables vars = globals;
    addVariables(match["vars"], vars);
    if (match["replace"]) {
        text = scalar(match["replace"], "replace");
    } else if (match["markdown"] || match["html"]) {
        text = scalar(match["markdown"] ? match["markdown"] : match["html"], "markdown");
        notes.push_back({known,
                         match["markdown"] ? QCoreApplication::translate("EspansoReader", "Markdown")
                                           : QCoreApplication::translate("EspansoReader", "HTML")});
    } else if (match["form"]) {
        text = scalar(match["form"], "form");
        notes.push_back({known, QCoreApplication::translate("EspansoReader", "form")});
    } else if (match["image_path"]) {
        text = scalar(match["image_path"], "image_path");
        notes.push_back({known, QCoreApplication::translate("EspansoReader", "picture")});
    } else {
        fail(match, QCoreApplication::translate("EspansoReader", "A match has no replacement."));
    }
    text = convertedText(text, vars, known, notes);
    if (regex)
        notes.push_back({known, QCoreApplication::translate("EspansoReader", "regex trigger")});
    if (isTrue(match["word"]))
        notes.push_back({known, QCoreApplication::translate("EspansoReader", "whole-word option")});
    if (isTrue(match["propagate_case"]))
        notes.push_back({known, QCoreApplication::translate("EspansoReader", "case option")});

    const QStringList abbreviations = triggers.isEmpty() ? QStringList {QString()} : triggers;
    for (const QString& abbreviation : abbreviations)
        out.snippets.push_back({group, label, abbreviation, text});
    out.notes.insert(out.notes.end(), notes.begin(), notes.end());
}

} // namespace

Result<PeerSnippets> read(const QByteArray& yaml, const QString& group)
{
    PeerSnippets out;
    try {
        const YAML::Node root = YAML::Load(yaml.toStdString());
        if (root.IsNull())
            return out;
        if (!root.IsMap())
            fail(root, QCoreApplication::translate("EspansoReader", "It is not a match file."));
        Variables globals;
        addVariables(root["global_vars"], globals);
        const YAML::Node matches = root["matches"];
        if (!matches)
            return out;
        if (!matches.IsSequence())
            fail(matches, QCoreApplication::translate("EspansoReader", "“matches” is not a list."));
        for (const YAML::Node& match : matches)
            readMatch(match, globals, group, out);
    } catch (const YAML::Exception& e) {
        return Failure {QCoreApplication::translate("EspansoReader", "Line %1: it is no YAML.")
                            .arg(e.mark.is_null() ? 0 : e.mark.line + 1)};
    } catch (const Malformed& m) {
        return Failure {m.line > 0 ? QCoreApplication::translate("EspansoReader", "Line %1: %2").arg(m.line).arg(m.why)
                                   : m.why};
    }
    return out;
}

bool isMatchFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("yml") || suffix == QLatin1String("yaml");
}

Result<PeerSnippets> readFolder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (isMatchFile(path))
            files << path;
    }
    std::sort(files.begin(), files.end());
    PeerSnippets out;
    for (const QString& path : files) {
        const QString name = QFileInfo(path).fileName();
        files::ReadResult bytes = files::readRegularFile(path, files::settingsFileLimit);
        if (!bytes.ok())
            return Failure {QStringLiteral("%1: %2").arg(name, bytes.error)};
        Result<PeerSnippets> file = read(*bytes.bytes, QFileInfo(path).completeBaseName());
        if (!file)
            return Failure {QStringLiteral("%1, %2").arg(name, file.error())};
        PeerSnippets taken = std::move(file).value();
        out.snippets.insert(out.snippets.end(), taken.snippets.begin(), taken.snippets.end());
        out.notes.insert(out.notes.end(), taken.notes.begin(), taken.notes.end());
    }
    return out;
}

} // namespace zv::EspansoReader
