#include "AutoKeyReader.h"

#include "core/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace zv::AutoKeyReader {

namespace {

const QString folderFile = QStringLiteral(".folder.json");
const QString phraseExtension = QStringLiteral(".txt");

QString sidecarOf(const QString& folder, const QString& name)
{
    return folder + QStringLiteral("/.") + name + QStringLiteral(".json");
}

QStringList abbreviationsOf(const QJsonObject& phrase)
{
    const QJsonObject abbreviation = phrase.value(QLatin1String("abbreviation")).toObject();
    QStringList out;
    // Newer versions keep a list, older ones a single text.
    for (const QJsonValue& a : abbreviation.value(QLatin1String("abbreviations")).toArray()) {
        if (a.isString() && !a.toString().isEmpty())
            out << a.toString();
    }
    const QJsonValue single = abbreviation.value(QLatin1String("abbreviation"));
    if (single.isString() && !single.toString().isEmpty() && !out.contains(single.toString()))
        out << single.toString();
    return out;
}

// The phrase's text in our placeholder language: <cursor> and <date format="..."> turned, other macros noted.
QString convertedText(const QString& text, const QString& snippet, std::vector<PeerNote>& notes)
{
    static const QRegularExpression macro(
        QStringLiteral(R"(<(cursor|date|script|system|file|choice|input|key|clipboard)\b([^>]*)>)"));
    static const QRegularExpression format(QStringLiteral(R"(format\s*=\s*"([^"]*)\")"));
    QString out;
    qsizetype at = 0;
    bool caretPlaced = false;
    QStringList noted;
    for (auto it = macro.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
        const QString kind = m.captured(1);
        if (kind == QLatin1String("cursor") && !caretPlaced) {
            caretPlaced = true;
            out += QStringLiteral("{cursor}");
            continue;
        }
        if (kind == QLatin1String("date")) {
            const QRegularExpressionMatch f = format.match(m.captured(2));
            const std::optional<QString> pattern =
                f.hasMatch() ? PeerSnippetText::datePattern(f.captured(1)) : std::nullopt;
            if (pattern) {
                out += QStringLiteral("{date:%1}").arg(*pattern);
                continue;
            }
        }
        out += m.captured(0);
        const QString what = QCoreApplication::translate("AutoKeyReader", "%1 macro").arg(kind);
        if (!noted.contains(what)) {
            noted << what;
            notes.push_back({snippet, what});
        }
    }
    out += text.mid(at);
    return out;
}

Result<QJsonObject> objectOf(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return Failure {QCoreApplication::translate("AutoKeyReader", "it is no JSON (%1 at %2).")
                            .arg(error.errorString())
                            .arg(error.offset)};
    if (!document.isObject())
        return Failure {QCoreApplication::translate("AutoKeyReader", "it is no AutoKey item.")};
    return document.object();
}

} // namespace

Result<PeerSnippets> readPhrase(const QByteArray& json, const QString& text, const QString& fileName,
                                const QString& group)
{
    Result<QJsonObject> read = objectOf(json);
    if (!read)
        return Failure {read.error()};
    const QJsonObject& phrase = *read;
    const QJsonValue type = phrase.value(QLatin1String("type"));
    if (type.isString() && type.toString() != QLatin1String("phrase"))
        return Failure {QCoreApplication::translate("AutoKeyReader", "it is no phrase.")};
    const QJsonValue description = phrase.value(QLatin1String("description"));
    const QString name =
        description.isString() && !description.toString().isEmpty() ? description.toString() : fileName;
    PeerSnippets out;
    const QString converted = convertedText(text, name, out.notes);
    const QJsonValue hotKey = phrase.value(QLatin1String("hotkey")).toObject().value(QLatin1String("hotKey"));
    if (hotKey.isString() && !hotKey.toString().isEmpty())
        out.notes.push_back({name, QCoreApplication::translate("AutoKeyReader", "hot key")});
    const QJsonValue filter = phrase.value(QLatin1String("filter")).toObject().value(QLatin1String("regex"));
    if (filter.isString() && !filter.toString().isEmpty())
        out.notes.push_back({name, QCoreApplication::translate("AutoKeyReader", "window filter")});
    if (phrase.value(QLatin1String("matchCase")).toBool())
        out.notes.push_back({name, QCoreApplication::translate("AutoKeyReader", "case option")});
    QStringList abbreviations = abbreviationsOf(phrase);
    if (abbreviations.isEmpty())
        abbreviations << QString();
    for (const QString& abbreviation : abbreviations)
        out.snippets.push_back({group, name, abbreviation, converted});
    return out;
}

namespace {

// The folder's title from its ".folder.json", or its own name.
Result<QString> folderTitle(const QString& folder)
{
    const QString path = folder + QLatin1Char('/') + folderFile;
    if (!QFileInfo::exists(path))
        return QFileInfo(folder).fileName();
    files::ReadResult bytes = files::readRegularFile(path, files::settingsFileLimit);
    if (!bytes.ok())
        return Failure {bytes.error};
    Result<QJsonObject> read = objectOf(*bytes.bytes);
    if (!read)
        return Failure {read.error()};
    const QString title = read->value(QLatin1String("title")).toString();
    return title.isEmpty() ? QFileInfo(folder).fileName() : title;
}

QString failureIn(const QString& dataFolder, const QString& path, const QString& why)
{
    return QStringLiteral("%1: %2").arg(QDir(dataFolder).relativeFilePath(path), why);
}

// The phrases of `folder` (group `group`) and of its folders, each folder a group of its own.
std::optional<QString> readInto(const QString& dataFolder, const QString& folder, const QString& group,
                                PeerSnippets& out)
{
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString file = entry.fileName();
        const bool hiddenJson = file.startsWith(QLatin1Char('.')) && file.endsWith(QLatin1String(".json"));
        if (file.endsWith(phraseExtension) && !file.startsWith(QLatin1Char('.'))) {
            const QString name = file.chopped(phraseExtension.size());
            files::ReadResult text = files::readRegularFile(entry.filePath(), files::settingsFileLimit);
            if (!text.ok())
                return failureIn(dataFolder, entry.filePath(), text.error);
            QByteArray json = "{}";
            if (QFileInfo::exists(sidecarOf(folder, name))) {
                files::ReadResult sidecar = files::readRegularFile(sidecarOf(folder, name), files::settingsFileLimit);
                if (!sidecar.ok())
                    return failureIn(dataFolder, sidecarOf(folder, name), sidecar.error);
                json = std::move(*sidecar.bytes);
            }
            Result<PeerSnippets> phrase = readPhrase(json, QString::fromUtf8(*text.bytes), name, group);
            if (!phrase)
                return failureIn(dataFolder, sidecarOf(folder, name), phrase.error());
            out.snippets.insert(out.snippets.end(), phrase->snippets.begin(), phrase->snippets.end());
            out.notes.insert(out.notes.end(), phrase->notes.begin(), phrase->notes.end());
        } else if (hiddenJson && file != folderFile) {
            // A script's description: noted by its name, not taken.
            files::ReadResult bytes = files::readRegularFile(entry.filePath(), files::settingsFileLimit);
            if (!bytes.ok())
                return failureIn(dataFolder, entry.filePath(), bytes.error);
            Result<QJsonObject> item = objectOf(*bytes.bytes);
            if (!item)
                return failureIn(dataFolder, entry.filePath(), item.error());
            if (item->value(QLatin1String("type")).toString() == QLatin1String("script")) {
                const QString description = item->value(QLatin1String("description")).toString();
                out.notes.push_back({description.isEmpty() ? file.mid(1).chopped(5) : description,
                                     QCoreApplication::translate("AutoKeyReader", "script")});
            }
        }
    }
    for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        Result<QString> title = folderTitle(sub.filePath());
        if (!title)
            return failureIn(dataFolder, sub.filePath() + QLatin1Char('/') + folderFile, title.error());
        const QString subGroup = group.isEmpty() ? *title : group + QStringLiteral(" / ") + *title;
        if (std::optional<QString> failure = readInto(dataFolder, sub.filePath(), subGroup, out))
            return failure;
    }
    return std::nullopt;
}

} // namespace

Result<PeerSnippets> readFolder(const QString& dataFolder)
{
    PeerSnippets out;
    // Phrases directly in the data folder (AutoKey keeps them in folders) form a group named after it.
    if (std::optional<QString> failure = readInto(dataFolder, dataFolder, QString(), out))
        return Failure {*failure};
    for (PeerSnippet& s : out.snippets) {
        if (s.group.isEmpty())
            s.group = QStringLiteral("AutoKey");
    }
    return out;
}

std::optional<QString> dataFolderOf(const QString& path)
{
    const QFileInfo chosen(path);
    const QString file = chosen.fileName();
    QString folder = chosen.absolutePath();
    const bool phraseText = file.endsWith(phraseExtension) && QFileInfo::exists(sidecarOf(folder, file.chopped(4)));
    const bool hiddenJson = file.startsWith(QLatin1Char('.')) && file.endsWith(QLatin1String(".json"));
    if (!phraseText && !hiddenJson)
        return std::nullopt;
    while (QFileInfo::exists(folder + QLatin1Char('/') + folderFile)) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder;
}

} // namespace zv::AutoKeyReader
