// libFuzzer target for the CSV reader: any bytes must give rows without crashing, and every row holds an
// abbreviation or a text, trimmed.

#include "library/format/CsvReader.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const zv::CsvReader::Row& row : zv::CsvReader::rows(bytes)) {
        if (row.abbreviation.isEmpty() && row.text.isEmpty())
            std::abort();
        if (row.abbreviation != zv::CsvReader::trimmed(row.abbreviation) ||
            row.name != zv::CsvReader::trimmed(row.name))
            std::abort();
    }
    return 0;
}
