#pragma once

#include "JsonValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <vector>

namespace zv {

// Streams JSON text in our file layout straight into one buffer: pretty output indents by two spaces and puts
// " : " after keys, compact output has no white space. Saving a large library writes from its own structs
// through this, without first building a JsonValue tree of the whole file. The caller writes object members in
// the order they should appear (sorted, for our files).
class JsonWriter
{
public:
    explicit JsonWriter(JsonLayout layout, qsizetype sizeHint = 0);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The key of the next member of the open object; the member's value follows.
    void key(QStringView key);

    void string(QStringView s);
    void number(double d);
    void boolean(bool b);
    void null();
    void value(const JsonValue& v);
    // A value already written as JSON text by a writer of the same layout at the same depth, put in as it is.
    void encoded(QByteArrayView text);
    // Where the next byte goes, and what was written from an earlier position on.
    qsizetype position() const { return m_used; }
    QByteArrayView written(qsizetype from) const { return QByteArrayView(m_out.constData() + from, m_used - from); }

    QByteArray take();

private:
    void beforeValue();
    void newLine(qsizetype depth);
    void appendEscaped(QStringView s);
    void append(const char* text, qsizetype length);
    void append(char c) { append(&c, 1); }
    // Room for `length` more bytes at the write position; write there, then commit the end of what was written.
    char* room(qsizetype length);
    void commit(const char* end) { m_used = end - m_out.constData(); }

    // The buffer is kept larger than what is written (m_used), so that each piece costs no size bookkeeping.
    QByteArray m_out;
    qsizetype m_used = 0;
    bool m_pretty;
    bool m_afterKey = false;
    std::vector<qsizetype> m_counts; // values written so far in each open array or object
};

} // namespace zv
