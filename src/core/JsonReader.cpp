#include "JsonReader.h"

#include "Text.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <string_view>

namespace zv {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
// Printable ASCII that stands for itself in a JSON string.
bool isPlainKeyCharacter(char c)
{
    return c >= ' ' && c < 0x7F && c != '"' && c != '\\';
}

// Code points Qt's UTF-8 decoding may treat specially: noncharacters, and U+FEFF, which it drops as a
// byte-order mark at the start of a string.
bool isUnusual(char32_t c)
{
    return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE || c == 0xFEFF;
}

} // namespace

std::optional<JsonValue> JsonReader::read(QByteArrayView text)
{
    JsonReader reader(text);
    JsonValue out;
    reader.skipSpace();
    if (!reader.value(out))
        return std::nullopt;
    reader.skipSpace();
    if (!reader.atEnd())
        return std::nullopt;
    return out;
}

bool JsonReader::literal(const char* word, JsonValue v, JsonValue& out)
{
    for (const char* w = word; *w; ++w) {
        if (!take(*w))
            return false;
    }
    out = std::move(v);
    return true;
}

bool JsonReader::value(JsonValue& out)
{
    if (m_p == m_end)
        return false;
    switch (*m_p) {
    case '{':
        return object(out);
    case '[':
        return array(out);
    case '"': {
        QString s;
        if (!string(s))
            return false;
        out = JsonValue(std::move(s));
        return true;
    }
    case 't':
        return literal("true", true, out);
    case 'f':
        return literal("false", false, out);
    case 'n':
        return literal("null", nullptr, out);
    default:
        return number(out);
    }
}

bool JsonReader::object(JsonValue& out)
{
    JsonObject members;
    const bool read = this->members([&](QString key) {
        JsonValue member;
        if (!value(member))
            return false;
        const size_t before = members.size();
        // Our files list keys in order, so the hint is right and insertion costs nothing extra.
        members.emplace_hint(members.end(), std::move(key), std::move(member));
        return members.size() != before; // a repeated key: Qt decides which one counts
    });
    if (read)
        out = JsonValue(std::move(members));
    return read;
}

bool JsonReader::array(JsonValue& out)
{
    JsonArray array;
    const bool read = elements([&] {
        array.emplace_back();
        return value(array.back());
    });
    if (read)
        out = JsonValue(std::move(array));
    return read;
}

// number = [ "-" ] ( "0" / digit1-9 *digit ) [ "." 1*digit ] [ ( "e" / "E" ) [ "+" / "-" ] 1*digit ]
bool JsonReader::number(JsonValue& out)
{
    const char* start = m_p;
    take('-');
    if (!take('0')) {
        if (m_p == m_end || *m_p < '1' || *m_p > '9')
            return false;
        skipDigits();
    }
    if (take('.') && !skipDigits())
        return false;
    if (take('e') || take('E')) {
        if (!take('+'))
            take('-');
        if (!skipDigits())
            return false;
    }
    double d = 0;
    const auto result = std::from_chars(start, m_p, d);
    if (result.ec != std::errc() || result.ptr != m_p || !std::isfinite(d) || std::fpclassify(d) == FP_SUBNORMAL)
        return false;
    // Qt keeps a number with an integral value as an integer, which has no negative zero.
    out = JsonValue(d == 0 ? 0.0 : d);
    return true;
}

bool JsonReader::skipDigits()
{
    const char* start = m_p;
    while (m_p < m_end && isDigit(*m_p))
        ++m_p;
    return m_p > start;
}

// Plain ASCII without escapes, nearly every string of our files, is converted in one go.
bool JsonReader::string(QString& out)
{
    if (!take('"'))
        return false;
    const char* start = m_p;
    while (m_p < m_end) {
        const auto c = static_cast<unsigned char>(*m_p);
        if (c == '"') {
            out = QString::fromLatin1(start, m_p - start);
            ++m_p;
            return true;
        }
        if (c == '\\' || c < 0x20 || c >= 0x80)
            return decodedString(start, out);
        ++m_p;
    }
    return false;
}

std::optional<QByteArrayView> JsonReader::plainString()
{
    if (m_p == m_end || *m_p != '"')
        return std::nullopt;
    const char* start = m_p + 1;
    const char* end = start;
    while (end < m_end && isPlainKeyCharacter(*end))
        ++end;
    if (end == m_end || *end != '"')
        return std::nullopt;
    m_p = end + 1;
    return QByteArrayView(start, end - start);
}

// Keys repeat in every element of an array; plain short ones are shared with their last occurrence, which
// spares an allocation now and a free when the members are taken apart.
bool JsonReader::memberKey(QString& out)
{
    if (m_p == m_end || *m_p != '"')
        return false;
    const char* start = m_p + 1;
    const char* end = start;
    while (end < m_end && end - start <= maxSharedKey && isPlainKeyCharacter(*end))
        ++end;
    if (end == m_end || *end != '"' || end == start || end - start > maxSharedKey)
        return string(out);
    const std::string_view bytes(start, size_t(end - start));
    QString& shared = m_keys[std::hash<std::string_view> {}(bytes) % std::size(m_keys)];
    if (shared != QLatin1StringView(start, end - start))
        shared = QString::fromLatin1(start, end - start);
    out = shared;
    m_p = end + 1;
    return true;
}

namespace {
// Units of room beyond its text that a decoded string may keep: less than the allocator's step.
constexpr qsizetype roomKeptAtMost = 8;
} // namespace

// A string with escapes or non-ASCII text: at most one UTF-16 unit per input byte.
bool JsonReader::decodedString(const char* start, QString& out)
{
    m_p = start;
    const char* close = m_p;
    // An escape takes two bytes; a backslash as the last byte must not step past the end.
    while (close < m_end && *close != '"')
        close += (*close == '\\' && close + 1 < m_end) ? 2 : 1;
    if (close >= m_end)
        return false;
    out.resize(close - m_p);
    char16_t* units = reinterpret_cast<char16_t*>(out.data());
    qsizetype n = 0;
    while (m_p < close) {
        const auto c = static_cast<unsigned char>(*m_p);
        if (c < 0x20)
            return false; // raw control characters are no standard JSON
        if (c == '\\') {
            if (!escape(units[n++]))
                return false;
        } else if (c < 0x80) {
            units[n++] = c;
            ++m_p;
        } else {
            char32_t code = 0;
            if (!utf8(code))
                return false;
            if (QChar::requiresSurrogates(code)) {
                units[n++] = QChar::highSurrogate(code);
                units[n++] = QChar::lowSurrogate(code);
            } else {
                units[n++] = char16_t(code);
            }
        }
    }
    if (m_p != close)
        return false; // an escape ran over the closing quote
    ++m_p;
    out.resize(n);
    // Made at one unit per byte: text outside Latin would keep two or three times the room it needs (a library's
    // texts are held as long as it is), escapes six times theirs.
    if (out.capacity() - n >= roomKeptAtMost)
        out.squeeze();
    return true;
}

bool JsonReader::escape(char16_t& unit)
{
    ++m_p;
    if (m_p >= m_end)
        return false;
    const char c = *m_p++;
    switch (c) {
    case '"':
    case '\\':
    case '/':
        unit = char16_t(c);
        return true;
    case 'b':
        unit = 0x08;
        return true;
    case 'f':
        unit = 0x0C;
        return true;
    case 'n':
        unit = 0x0A;
        return true;
    case 'r':
        unit = 0x0D;
        return true;
    case 't':
        unit = 0x09;
        return true;
    case 'u':
        break;
    default:
        return false;
    }
    if (m_end - m_p < 4)
        return false;
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = text::hexDigitValue(*m_p++);
        if (digit < 0)
            return false;
        value = value << 4 | unsigned(digit);
    }
    unit = char16_t(value); // a lone surrogate stays one unit, as in Qt's parse
    return true;
}

// One well-formed UTF-8 sequence: shortest form, no surrogates, at most U+10FFFF, nothing unusual.
bool JsonReader::utf8(char32_t& code)
{
    const auto lead = static_cast<unsigned char>(*m_p);
    int length = 0;
    char32_t min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        min = 0x10000;
    } else {
        return false;
    }
    if (m_end - m_p < length)
        return false;
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(m_p[i]);
        if ((next & 0xC0) != 0x80)
            return false;
        code = code << 6 | (next & 0x3F);
    }
    if (code < min || code > 0x10FFFF || QChar::isSurrogate(code) || isUnusual(code))
        return false;
    m_p += length;
    return true;
}

} // namespace zv
