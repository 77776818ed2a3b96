// libFuzzer target for espanso's match file reader: any bytes give snippets or a failure that says why, never a
// crash or an exception of the YAML library, and every snippet lands in the group it was read for.

#include "library/format/EspansoReader.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const zv::Result<zv::PeerSnippets> read = zv::EspansoReader::read(bytes, QStringLiteral("g"));
    if (!read) {
        if (read.error().isEmpty())
            std::abort();
        return 0;
    }
    for (const zv::PeerSnippet& s : read->snippets) {
        if (s.group != QLatin1String("g"))
            std::abort();
    }
    return 0;
}
