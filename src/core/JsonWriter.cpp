#include "JsonWriter.h"

#include <cstdio>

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

JsonWriter::JsonWriter(JsonLayout layout, qsizetype sizeHint) : m_pretty(layout == JsonLayout::Pretty)
{
    m_out.reserve(sizeHint);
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
        m_out += ',';
    newLine(qsizetype(m_counts.size()));
}

void JsonWriter::newLine(qsizetype depth)
{
    if (!m_pretty)
        return;
    m_out += '\n';
    m_out.append(depth * 2, ' ');
}

void JsonWriter::beginObject()
{
    beforeValue();
    m_out += '{';
    m_counts.push_back(0);
}

void JsonWriter::endObject()
{
    const qsizetype count = m_counts.back();
    m_counts.pop_back();
    if (count > 0)
        newLine(qsizetype(m_counts.size()));
    m_out += '}';
}

void JsonWriter::beginArray()
{
    beforeValue();
    m_out += '[';
    m_counts.push_back(0);
}

void JsonWriter::endArray()
{
    const qsizetype count = m_counts.back();
    m_counts.pop_back();
    if (count > 0)
        newLine(qsizetype(m_counts.size()));
    m_out += ']';
}

void JsonWriter::key(QStringView key)
{
    beforeValue();
    appendEscaped(key);
    m_out += m_pretty ? " : " : ":";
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
    m_out += jsonNumberText(d);
}

void JsonWriter::boolean(bool b)
{
    beforeValue();
    m_out += b ? "true" : "false";
}

void JsonWriter::null()
{
    beforeValue();
    m_out += "null";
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

// Writes into room reserved for the worst case (six bytes per unit, for \u00XX) and gives back the rest: one
// size check per string instead of one per character.
void JsonWriter::appendEscaped(QStringView s)
{
    const qsizetype start = m_out.size();
    m_out.resize(start + 2 + 6 * s.size());
    char* const begin = m_out.data();
    char* p = begin + start;
    *p++ = '"';
    for (qsizetype i = 0; i < s.size();) {
        const char16_t u = s[i].unicode();
        if (u < 0x80) {
            putAscii(p, u);
            ++i;
        } else {
            i += putUtf8(p, s, i);
        }
    }
    *p++ = '"';
    m_out.resize(p - begin);
}

} // namespace zv
