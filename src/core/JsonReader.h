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
//
// The steps of the reader are open to readers of one file format that build their own structures from the text
// without a tree in between (SnippetFileReader). Each step returns false where read() would return nothing; a
// reader made of these steps that fails whenever one fails, and takes every byte through them, accepts no text
// that read() refuses.
class JsonReader
{
public:
    static std::optional<JsonValue> read(QByteArrayView text);

    explicit JsonReader(QByteArrayView text)
        : m_p(text.data())
        , m_end(text.data() + text.size())
    { }

    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    bool atEnd() const { return m_p == m_end; }
    // The next byte; 0 at the end.
    char peek() const { return m_p < m_end ? *m_p : '\0'; }
    bool take(char c)
    {
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }
    const char* position() const { return m_p; }
    // The text from the current position to the end.
    QByteArrayView rest() const { return QByteArrayView(m_p, m_end - m_p); }
    // Back to an earlier position, to read a part of the text again in another way.
    void rewind(const char* position) { m_p = position; }

    // Any value, nested values counted from the current depth.
    bool value(JsonValue& out);
    bool string(QString& out);
    // A member's key; plain short keys share one text with their last occurrence.
    bool memberKey(QString& out);
    // A string of printable ASCII without escapes: its bytes, the reader moved past it. Nothing, the reader left
    // where it was, for any other string or value.
    std::optional<QByteArrayView> plainString();
    // An array from "[" to "]": `element()` is called with the reader at each element and reads it. False on bad
    // syntax, too deep a nesting, or an element that `element` refuses.
    template <typename Element> bool elements(Element&& element) { return container('[', ']', element); }
    // An object from "{" to "}": `member(key)` is called with the reader at each member's value and reads it.
    template <typename Member> bool members(Member&& member)
    {
        return container('{', '}', [&] {
            QString key;
            if (!memberKey(key))
                return false;
            skipSpace();
            if (!take(':'))
                return false;
            skipSpace();
            return member(std::move(key));
        });
    }

private:
    // Into an object or array, and out of it: false when that goes deeper than the reader reads.
    bool enterNested() { return ++m_depth <= maxDepth; }
    void leaveNested() { --m_depth; }

    template <typename Item> bool container(char open, char close, Item&& item)
    {
        if (!take(open) || !enterNested())
            return false;
        skipSpace();
        if (!take(close)) {
            do {
                skipSpace();
                if (!item())
                    return false;
                skipSpace();
            } while (take(','));
            if (!take(close))
                return false;
        }
        leaveNested();
        return true;
    }

    // Far below Qt's limit, so that deep documents always get Qt's verdict.
    static constexpr int maxDepth = 256;
    static constexpr qsizetype maxSharedKey = 32;

    bool literal(const char* word, JsonValue v, JsonValue& out);
    bool object(JsonValue& out);
    bool array(JsonValue& out);
    bool number(JsonValue& out);
    bool skipDigits();
    bool decodedString(const char* start, QString& out);
    bool escape(char16_t& unit);
    bool utf8(char32_t& code);

    const char* m_p;
    const char* m_end;
    int m_depth = 0;
    QString m_keys[64];
};

} // namespace zv
