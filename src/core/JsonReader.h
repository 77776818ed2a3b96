#pragma once

#include "JsonValue.h"

#include <QByteArrayView>

#include <optional>

namespace zv {

// A strict reader of one standard JSON value, built straight into a JsonValue. Qt's parser plus the conversion
// of its document took most of the time of reading a large snippet file; this does both in one pass.
//
// It answers only where it gives exactly what Qt's parser gives: plain standard JSON within a modest nesting
// depth. For anything else (any error, a repeated key, raw control characters or unusual escapes in strings,
// numbers that overflow or underflow, noncharacters or U+FEFF in the text) it returns nothing and JsonValue::parse asks
// Qt, which also writes the error texts. fuzz/JsonReaderFuzzer.cpp checks the agreement.
class JsonReader
{
public:
    static std::optional<JsonValue> read(QByteArrayView text);
};

} // namespace zv
