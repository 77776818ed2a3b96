#include "FuzzSupport.h"
#include "core/Defaults.h"

#include <cstdlib>

using namespace zv;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeFuzzApplication();
    return 0;
}

// Whatever settings.json holds, reading never crashes, and a save followed by a load gives back exactly the
// values it read, those of unknown forms included: nothing changes from one launch to the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    JsonObject unknown;
    const auto values = FileDefaultsBackend::decode(fuzzBytes(data, size), &unknown);
    if (!values)
        return 0;
    const QByteArray saved = FileDefaultsBackend::encode(*values, unknown);
    JsonObject unknownAgain;
    const auto again = FileDefaultsBackend::decode(saved, &unknownAgain);
    if (!again || *again != *values || !identical(JsonValue(unknownAgain), JsonValue(unknown)))
        std::abort();
    if (FileDefaultsBackend::encode(*again, unknownAgain) != saved)
        std::abort();
    return 0;
}
