#pragma once

#include "LibraryFile.h"

#include <QString>

#include <optional>
#include <thread>

namespace zv {

// Reads and decodes the snippet file on a worker thread while the program starts, so that the decoding of a
// large library overlaps the building of the platform layer and the services; the store takes the reading on the
// main thread when it loads. Only the file is touched on the worker; nothing is shared until the hand-over.
class LibraryPreread
{
public:
    explicit LibraryPreread(QString path);
    ~LibraryPreread();
    LibraryPreread(const LibraryPreread&) = delete;
    LibraryPreread& operator=(const LibraryPreread&) = delete;

    // Waits for the worker. The reading of `path` once, when the worker read that very file as a regular file;
    // nothing otherwise (another path, a file that was missing or could not be read, or taken before), and the
    // store reads the file itself, with its own messages.
    std::optional<LibraryFileReading> take(const QString& path);

    // The production store's file, in the folder that the settings file on disk names. Read from the file as it is:
    // this runs before the defaults are loaded (which may set a damaged file aside); a path that turns out to be
    // another one than the store's only gives a reading that the store does not take.
    static QString standardLibraryPath();

private:
    void run();

    const QString m_path;
    std::optional<LibraryFileReading> m_reading;
    std::thread m_worker;
};

} // namespace zv
