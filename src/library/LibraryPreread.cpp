#include "LibraryPreread.h"

#include "SnippetFolder.h"
#include "core/Defaults.h"
#include "core/Files.h"
#include "library/format/SnippetFileReader.h"

namespace zv {

LibraryPreread::LibraryPreread(QString path)
    : m_path(std::move(path))
    , m_worker([this] { run(); })
{ }

LibraryPreread::~LibraryPreread()
{
    if (m_worker.joinable())
        m_worker.join();
}

void LibraryPreread::run()
{
    std::optional<LibraryFileReading> reading = LibraryFileReading::of(m_path);
    if (!reading)
        return;
    reading->decoding = SnippetFileReader::decode(reading->bytes);
    if (reading->decoding.ok())
        reading->copy = reading->decoding.library;
    m_reading = std::move(reading);
}

QString LibraryPreread::standardLibraryPath()
{
    const files::ReadResult read = files::readRegularFile(Defaults::standardPath(), files::settingsFileLimit);
    const std::optional<DefaultsMap> values = read.ok() ? FileDefaultsBackend::decode(*read.bytes) : std::nullopt;
    return SnippetFolder::libraryPath(SnippetFolder::current(values.value_or(DefaultsMap {})));
}

std::optional<LibraryFileReading> LibraryPreread::take(const QString& path)
{
    if (m_worker.joinable())
        m_worker.join();
    if (path != m_path)
        return std::nullopt;
    return std::exchange(m_reading, std::nullopt);
}

} // namespace zv
