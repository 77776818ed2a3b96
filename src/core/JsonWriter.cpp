#include "JsonWriter.h"

#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zv {

namespace {

bool isSurrogatePair(QStringView s, qsizetype i)
{
    return QChar::isHighSurrogate(s[i].unicode()) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode());
}

// UTF-8 of one code point or surrogate pair at s[i]; returns how many UTF-16 units it took. A lone surrogate
// has no UTF-8 form: Qt's encoder decides what stands for it, as it always has in our files.
qsizetype putUtf8(char*& p, QStringView s, qsizetype i)
{
    const char32_t u = s[i].unicode();
    if (u < 0x800) {
        *p++ = char(0xC0 | (u >> 6));
        *p++ = char(0x80 | (u & 0x3F));
        return 1;
    }
    if (!QChar::isSurrogate(u)) {
        *p++ = char(0xE0 | (u >> 12));
        *p++ = char(0x80 | ((u >> 6) & 0x3F));
        *p++ = char(0x80 | (u & 0x3F));
        return 1;
    }
    if (isSurrogatePair(s, i)) {
        const char32_t c = QChar::surrogateToUcs4(s[i], s[i + 1]);
        *p++ = char(0xF0 | (c >> 18));
        *p++ = char(0x80 | ((c >> 12) & 0x3F));
        *p++ = char(0x80 | ((c >> 6) & 0x3F));
        *p++ = char(0x80 | (c & 0x3F));
        return 2;
    }
    const QByteArray replacement = s.sliced(i, 1).toUtf8();
    for (char c : replacement)
        *p++ = c;
    return 1;
}

// The escape of an ASCII unit, or nullptr when it stands for itself.
const char* shortEscape(char16_t u)
{
    switch (u) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    default:
        return nullptr;
    }
}

// Printable ASCII that stands for itself in a JSON string.
constexpr bool isPlain(char16_t u)
{
    return (u >= 0x20) & (u < 0x7F) & (u != '"') & (u != '\\');
}
#if defined(__SSE2__)
constexpr qsizetype plainRun = 8;

// Copies eight units as bytes when all of them are plain, with one vector test instead of eight branches.
bool putPlainRun(char*& p, const char16_t* units)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    // Signed compares: units from 0x8000 up count as negative and fail the first test, as they should.
    const __m128i printable =
        _mm_and_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16(0x1F)), _mm_cmplt_epi16(v, _mm_set1_epi16(0x7F)));
    const __m128i special =
        _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('"')), _mm_cmpeq_epi16(v, _mm_set1_epi16('\\')));
    if (_mm_movemask_epi8(_mm_andnot_si128(special, printable)) != 0xFFFF)
        return false;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
    p += plainRun;
    return true;
}
#else
constexpr qsizetype plainRun = 8;

bool putPlainRun(char*& p, const char16_t* units)
{
    for (qsizetype k = 0; k < plainRun; ++k) {
        if (!isPlain(units[k]))
            return false;
    }
    for (qsizetype k = 0; k < plainRun; ++k)
        p[k] = char(units[k]);
    p += plainRun;
    return true;
}
#endif

void putAscii(char*& p, char16_t u)
{
    if (const char* escape = shortEscape(u)) {
        *p++ = escape[0];
        *p++ = escape[1];
    } else if (u < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(u));
        for (int k = 0; k < 6; ++k)
            *p++ = buf[k];
    } else {
        *p++ = char(u);
    }
}

} // namespace

JsonWriter::JsonWriter(JsonLayout layout, qsizetype sizeHint)
    : m_pretty(layout == JsonLayout::Pretty)
{
    m_out.resize(qMax<qsizetype>(sizeHint, 64));
}

QByteArray JsonWriter::take()
{
    m_out.truncate(m_used);
    if (m_out.capacity() > 2 * m_used + 4096)
        m_out.squeeze(); // a small text written after a large one must not keep the large buffer alive
    m_used = 0;
    return std::move(m_out);
}

char* JsonWriter::room(qsizetype length)
{
    if (m_used + length > m_out.size())
        m_out.resize(qMax(m_out.size() * 2, m_used + length));
    return m_out.data() + m_used;
}

void JsonWriter::append(const char* text, qsizetype length)
{
    char* p = room(length);
    std::memcpy(p, text, size_t(length));
    commit(p + length);
}

void JsonWriter::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_counts.empty())
        return;
    if (m_counts.back()++ > 0)
        append(',');
    newLine(qsizetype(m_counts.size()));
}

void JsonWriter::newLine(qsizetype depth)
{
    if (!m_pretty)
        return;
    char* p = room(1 + depth * 2);
    *p++ = '\n';
    std::memset(p, ' ', size_t(depth * 2));
    commit(p + depth * 2);
}

void JsonWriter::beginObject()
{
    beforeValue();
    append('{');
    m_counts.push_back(0);
}

void JsonWriter::endObject()
{
    const qsizetype count = m_counts.back();
    m_counts.pop_back();
    if (count > 0)
        newLine(qsizetype(m_counts.size()));
    append('}');
}

void JsonWriter::beginArray()
{
    beforeValue();
    append('[');
    m_counts.push_back(0);
}

void JsonWriter::endArray()
{
    const qsizetype count = m_counts.back();
    m_counts.pop_back();
    if (count > 0)
        newLine(qsizetype(m_counts.size()));
    append(']');
}

void JsonWriter::key(QStringView key)
{
    beforeValue();
    appendEscaped(key);
    if (m_pretty)
        append(" : ", 3);
    else
        append(':');
    m_afterKey = true;
}

void JsonWriter::string(QStringView s)
{
    beforeValue();
    appendEscaped(s);
}

void JsonWriter::number(double d)
{
    beforeValue();
    const QByteArray text = jsonNumberText(d);
    append(text.constData(), text.size());
}

void JsonWriter::boolean(bool b)
{
    beforeValue();
    if (b)
        append("true", 4);
    else
        append("false", 5);
}

void JsonWriter::null()
{
    beforeValue();
    append("null", 4);
}

void JsonWriter::encoded(QByteArrayView text)
{
    beforeValue();
    append(text.data(), text.size());
}

void JsonWriter::value(const JsonValue& v)
{
    switch (v.type()) {
    case JsonValue::Type::String:
        return string(*v.string());
    case JsonValue::Type::Number:
        return number(*v.number());
    case JsonValue::Type::Bool:
        return boolean(*v.boolean());
    case JsonValue::Type::Null:
        return null();
    case JsonValue::Type::Array:
        beginArray();
        for (const JsonValue& element : *v.array())
            value(element);
        return endArray();
    case JsonValue::Type::Object:
        beginObject();
        for (const auto& [k, member] : *v.object()) {
            key(k);
            value(member);
        }
        return endObject();
    }
}

namespace {

// One unit (or surrogate pair) at s[i], escaped as needed; returns how many units it took.
qsizetype putUnit(char*& p, QStringView s, qsizetype i)
{
    const char16_t u = s[i].unicode();
    if (isPlain(u)) {
        *p++ = char(u);
        return 1;
    }
    if (u < 0x80) {
        putAscii(p, u);
        return 1;
    }
    if (u == 0xFEFF) {
        // Qt's reader drops a raw byte-order mark at the start of a string: escaped it survives.
        std::memcpy(p, "\\ufeff", 6);
        p += 6;
        return 1;
    }
    return putUtf8(p, s, i);
}

} // namespace

// Writes into room for the worst case (six bytes per unit, for \u00XX): one size check per string instead of
// one per character. Plain printable ASCII, nearly all of a library, is copied eight units at a time; a block
// holding anything else goes unit by unit.
void JsonWriter::appendEscaped(QStringView s)
{
    char* p = room(2 + 6 * s.size());
    *p++ = '"';
    const char16_t* data = s.utf16();
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (n - i >= plainRun) {
        if (putPlainRun(p, data + i)) {
            i += plainRun;
            continue;
        }
        for (const qsizetype end = i + plainRun; i < end;)
            i += putUnit(p, s, i);
    }
    while (i < n)
        i += putUnit(p, s, i);
    *p++ = '"';
    commit(p);
}

} // namespace zv
