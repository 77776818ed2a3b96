// libFuzzer target for AutoKey's phrase reader: the bytes up to the first NUL are the phrase's JSON, the rest its
// text. Any input gives snippets or a failure that says why; every snippet has a name (the file's, when the JSON
// has none) and at most one caret mark of ours more than the text held.

#include "library/format/AutoKeyReader.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\0');
    const QByteArray json = split < 0 ? bytes : bytes.left(split);
    const QString text = split < 0 ? QString() : QString::fromUtf8(bytes.mid(split + 1));
    const zv::Result<zv::PeerSnippets> read =
        zv::AutoKeyReader::readPhrase(json, text, QStringLiteral("file"), QStringLiteral("g"));
    if (!read) {
        if (read.error().isEmpty())
            std::abort();
        return 0;
    }
    const qsizetype carets = text.count(QLatin1String("{cursor}"));
    for (const zv::PeerSnippet& s : read->snippets) {
        if (s.name.isEmpty() || s.text.count(QLatin1String("{cursor}")) > carets + 1)
            std::abort();
    }
    return 0;
}
