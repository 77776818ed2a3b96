#include "SnippetPictures.h"

#include "core/Files.h"
#include "core/JsonValue.h"
#include "core/Log.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zv {

namespace {
// The state file counts seconds from 2001-01-01T00:00:00Z, the reference date of the original format.
constexpr double referenceDateOffset = 978'307'200;

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    { }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

bool isRegularFileEntry(const QString& path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

bool entryExists(const QString& path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

std::map<QString, Date> readCleanupState(const QString& path)
{
    std::map<QString, Date> state;
    const files::ReadResult read = files::readRegularFile(path, files::settingsFileLimit);
    if (!read.ok()) {
        if (!read.missing)
            qCWarning(log::library).noquote() << "picture clean-up state not read:" << read.error;
        return state;
    }
    const auto value = JsonValue::parse(*read.bytes);
    const JsonObject* object = value ? value->object() : nullptr;
    if (!object)
        return state;
    for (const auto& [name, date] : *object) {
        if (!date.number())
            return {};
        state[name] = Date::fromSeconds(*date.number() + referenceDateOffset);
    }
    return state;
}

// A rich form this version could not read is kept verbatim and written back; the pictures it names are still
// in use. Its layout is unknown, so every text in it counts as a possibly referenced file name.
void collectTexts(const JsonValue& value, QSet<QString>& texts)
{
    if (const QString* text = value.string()) {
        texts.insert(*text);
    } else if (const JsonArray* array = value.array()) {
        for (const JsonValue& element : *array)
            collectTexts(element, texts);
    } else if (const JsonObject* object = value.object()) {
        for (const auto& [key, member] : *object)
            collectTexts(member, texts);
    }
}

// The names in a folder opened without following links; nothing when it is no real folder.
QStringList listFolder(int folderFd)
{
    QStringList names;
    const int listingFd = ::dup(folderFd);
    if (listingFd < 0)
        return names;
    DIR* dir = ::fdopendir(listingFd);
    if (!dir) {
        ::close(listingFd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    ::closedir(dir);
    return names;
}

QByteArray encodeCleanupState(const std::map<QString, Date>& state)
{
    JsonObject object;
    for (const auto& [name, date] : state)
        object[name] = JsonValue(date.seconds - referenceDateOffset);
    return JsonValue(object).toJson(JsonLayout::Compact);
}
} // namespace

SnippetPictures::SnippetPictures(QString folder, QString cleanupStatePath)
    : m_folder(std::move(folder))
    , m_cleanupStatePath(std::move(cleanupStatePath))
{ }

std::optional<QByteArray> SnippetPictures::readPictureFile(const QString& folder, const QString& name)
{
    if (!isPictureFileName(name))
        return std::nullopt;
    // The folder may be shared with other computers: never follow a link, neither the folder nor the file, and
    // read nothing but a regular file within the picture limit, so that a crafted folder can neither make an
    // export carry another file nor an insertion reserve the size of a huge sparse file.
    FileDescriptor dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid())
        return std::nullopt;
    files::ReadResult read = files::readRegularFileAt(dir.get(), name, inlinePictureLimit);
    if (!read.ok() && !read.missing)
        qCWarning(log::library).noquote() << "picture" << name << "not read:" << read.error;
    return std::move(read.bytes);
}

bool SnippetPictures::isPictureFileName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[0-9a-f]{64}\\.(png|jpg|gif)\\z"));
    return pattern.match(name).hasMatch();
}

bool SnippetPictures::storePictures(const std::map<QString, QByteArray>& files) const
{
    if (files.empty())
        return true;
    if (!QDir().mkpath(m_folder))
        return false;
    for (const auto& [name, bytes] : files) {
        if (!RichText::isSafeFileName(name))
            continue;
        const QString path = QDir(m_folder).filePath(name);
        if (entryExists(path))
            continue;
        if (const Result<void> written = files::writeAtomically(path, bytes); !written) {
            qCWarning(log::library).noquote() << "picture" << name << "not stored:" << written.error();
            return false;
        }
    }
    return true;
}

void SnippetPictures::storeEmbeddedPictures(Snippet& snippet) const
{
    if (!snippet.rich)
        return;
    const auto& pictures = snippet.rich->pictures;
    if (std::none_of(pictures.begin(), pictures.end(), [](const auto& entry) { return entry.second.data.has_value(); }))
        return;

    std::map<QString, RichText::Picture> table = pictures;
    std::map<QString, QByteArray> toStore;
    for (const auto& [name, picture] : pictures) {
        if (!picture.data)
            continue;
        const auto fileName =
            picture.data->size() <= inlinePictureLimit ? RichText::pictureName(*picture.data) : std::nullopt;
        if (!fileName) {
            table.erase(name);
            continue;
        }
        toStore[fileName->fileName] = *picture.data;
        table[name] = RichText::Picture {fileName->mimeType, fileName->fileName, std::nullopt};
    }
    storePictures(toStore);
    snippet.rich->pictures = std::move(table);
}

Snippet SnippetPictures::embedPictures(const Snippet& snippet) const
{
    if (!snippet.rich)
        return snippet;
    Snippet result = snippet;
    for (auto& [name, picture] : result.rich->pictures) {
        if (std::optional<QByteArray> bytes = pictureBytes(picture)) {
            picture.data = std::move(bytes);
            picture.file.reset();
        }
    }
    return result;
}

std::map<QString, QByteArray> SnippetPictures::pictureData(const std::map<QString, RichText::Picture>& pictures) const
{
    std::map<QString, QByteArray> result;
    for (const auto& [name, picture] : pictures) {
        if (std::optional<QByteArray> bytes = pictureBytes(picture))
            result[name] = std::move(*bytes);
    }
    return result;
}

// The bytes the picture holds, else those of its file when the name is safe and the file readable.
std::optional<QByteArray> SnippetPictures::pictureBytes(const RichText::Picture& picture) const
{
    if (picture.data)
        return picture.data;
    if (picture.file && RichText::isSafeFileName(*picture.file))
        return readPictureFile(m_folder, *picture.file);
    return std::nullopt;
}

void SnippetPictures::copyPictures(const QString& oldFolder, const QString& newFolder)
{
    if (QDir::cleanPath(QDir(oldFolder).absolutePath()) == QDir::cleanPath(QDir(newFolder).absolutePath()))
        return;
    const QDir source(oldFolder);
    if (!source.exists())
        return;
    const QStringList names = source.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QDir().mkpath(newFolder);
    for (const QString& name : names) {
        const QString from = source.filePath(name);
        const QString to = QDir(newFolder).filePath(name);
        // A link or device in a shared folder must not turn into a copy of what it points at.
        if (!isRegularFileEntry(from) || entryExists(to))
            continue;
        QFile::copy(from, to);
    }
}

QSet<QString> SnippetPictures::referencedPictures(const SnippetLibrary& library)
{
    QSet<QString> referenced;
    for (const Snippet& snippet : library.snippets) {
        if (const auto unread = snippet.extra.find(QStringLiteral("rich")); unread != snippet.extra.end())
            collectTexts(unread->second, referenced);
        if (!snippet.rich)
            continue;
        for (const auto& [name, picture] : snippet.rich->pictures) {
            if (picture.file)
                referenced.insert(*picture.file);
        }
    }
    return referenced;
}

void SnippetPictures::cleanUpPictures(const SnippetLibrary& library, Date now) const
{
    cleanUpPictures(referencedPictures(library), now);
}

void SnippetPictures::cleanUpPictures(const QSet<QString>& referenced, Date now) const
{

    // Everything below works through the folder's own descriptor: when "Snippet Pictures" is a link, or is
    // replaced by one meanwhile, no file elsewhere is listed or deleted.
    const FileDescriptor folder(
        ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const QStringList listing = folder.valid() ? listFolder(folder.get()) : QStringList();
    const QSet<QString> present(listing.begin(), listing.end());

    const std::map<QString, Date> before = readCleanupState(m_cleanupStatePath);
    std::map<QString, Date> state;
    for (const auto& [name, date] : before) {
        if (present.contains(name) && !referenced.contains(name))
            state[name] = date;
    }

    for (const QString& name : listing) {
        if (!isPictureFileName(name) || referenced.contains(name))
            continue;
        const auto entry = state.find(name);
        if (entry == state.end()) {
            state[name] = now;
        } else if (now.seconds - entry->second.seconds >= pictureGracePeriod) {
            if (::unlinkat(folder.get(), QFile::encodeName(name).constData(), 0) != 0)
                qCWarning(log::library).noquote() << "unused picture" << name << "not removed:" << std::strerror(errno);
            state.erase(entry);
        }
    }

    if (state == before)
        return;
    if (const Result<void> written = files::writeAtomically(m_cleanupStatePath, encodeCleanupState(state)); !written)
        qCWarning(log::library).noquote() << "picture clean-up state not saved:" << written.error();
}

} // namespace zv
