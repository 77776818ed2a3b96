#pragma once

#include <QByteArray>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Qt's plugin lookup (image formats) and a few classes want an application object; one is made per process.
inline void makeFuzzApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

inline QByteArray fuzzBytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// What a reader of rich clipboard content gives must be a normalised rich text whose picture bytes are exactly
// those its pictures name.
template <typename Result> void abortUnlessConsistentRichText(const Result& result)
{
    if (!(result.rich.normalized() == result.rich))
        std::abort();
    for (const auto& [name, picture] : result.rich.pictures) {
        if (!picture.file || !result.pictureData.count(*picture.file))
            std::abort();
    }
    if (result.pictureData.size() > result.rich.pictures.size())
        std::abort();
}
