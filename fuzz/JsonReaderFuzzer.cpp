#include "FuzzSupport.h"
#include "core/JsonReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace zv;

namespace {

// Same value, down to the exact text of strings and the bits of numbers (JsonValue's == is more lenient).
bool identical(const JsonValue& a, const JsonValue& b)
{
    if (a.type() != b.type())
        return false;
    if (a.isString())
        return *a.string() == *b.string();
    if (a.isNumber())
        return std::memcmp(a.number(), b.number(), sizeof(double)) == 0;
    if (const JsonArray* array = a.array()) {
        const JsonArray& other = *b.array();
        return array->size() == other.size() && std::equal(array->begin(), array->end(), other.begin(), identical);
    }
    if (const JsonObject* object = a.object()) {
        const JsonObject& other = *b.object();
        return object->size() == other.size() &&
            std::equal(object->begin(), object->end(), other.begin(), [](const auto& x, const auto& y) {
                   return x.first == y.first && identical(x.second, y.second);
               });
    }
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeFuzzApplication();
    return 0;
}

// Wherever the fast reader answers, Qt's parser accepts the same text and reads the identical value.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const auto fast = JsonReader::read(bytes);
    if (!fast)
        return 0;
    const auto qt = JsonValue::parseWithQt(bytes);
    if (!qt || !identical(*fast, *qt))
        std::abort();
    return 0;
}
