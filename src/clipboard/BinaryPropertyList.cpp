#include "BinaryPropertyList.h"

#include <QtEndian>

#include <cstring>
#include <vector>

namespace zv::bplist {

namespace {

constexpr char magic[] = "bplist00";
constexpr qsizetype headerSize = 8;
constexpr qsizetype trailerSize = 32;

enum Marker : unsigned char {
    DataMarker = 0x40,
    AsciiMarker = 0x50,
    Utf16Marker = 0x60,
    ArrayMarker = 0xA0,
    DictMarker = 0xD0,
};

int bytesFor(quint64 value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFFull)
        return 4;
    return 8;
}

void appendBigEndian(QByteArray& out, quint64 value, int size)
{
    for (int i = size - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// A marker with its count: in the low nibble below 15, else 0xF and an integer object.
void appendHeader(QByteArray& out, unsigned char marker, quint64 count)
{
    if (count < 15) {
        out.append(char(marker | count));
        return;
    }
    out.append(char(marker | 0x0F));
    const int size = bytesFor(count);
    const int power = size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3;
    out.append(char(0x10 | power));
    appendBigEndian(out, count, size);
}

bool isAscii(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x7F)
            return false;
    }
    return true;
}

void appendString(QByteArray& out, const QString& text)
{
    if (isAscii(text)) {
        appendHeader(out, AsciiMarker, quint64(text.size()));
        out.append(text.toLatin1());
        return;
    }
    appendHeader(out, Utf16Marker, quint64(text.size()));
    for (QChar c : text)
        appendBigEndian(out, c.unicode(), 2);
}

void appendData(QByteArray& out, const QByteArray& data)
{
    appendHeader(out, DataMarker, quint64(data.size()));
    out.append(data);
}

} // namespace

QByteArray write(const QList<PasteboardItem>& items)
{
    // Objects are numbered as written: the array, then per item its dictionary, its keys and its values.
    quint64 objectCount = 1;
    for (const PasteboardItem& item : items)
        objectCount += 1 + 2 * quint64(item.size());
    const int refSize = bytesFor(objectCount - 1);

    QByteArray out(magic, headerSize);
    std::vector<quint64> offsets;
    offsets.reserve(objectCount);

    offsets.push_back(quint64(out.size()));
    appendHeader(out, ArrayMarker, quint64(items.size()));
    quint64 next = 1;
    for (const PasteboardItem& item : items) {
        appendBigEndian(out, next, refSize);
        next += 1 + 2 * quint64(item.size());
    }
    next = 1;
    for (const PasteboardItem& item : items) {
        const quint64 dictionary = next;
        const quint64 firstKey = dictionary + 1;
        const quint64 firstValue = firstKey + quint64(item.size());
        offsets.push_back(quint64(out.size()));
        appendHeader(out, DictMarker, quint64(item.size()));
        for (quint64 i = 0; i < quint64(item.size()); ++i)
            appendBigEndian(out, firstKey + i, refSize);
        for (quint64 i = 0; i < quint64(item.size()); ++i)
            appendBigEndian(out, firstValue + i, refSize);
        for (auto it = item.cbegin(); it != item.cend(); ++it) {
            offsets.push_back(quint64(out.size()));
            appendString(out, it.key());
        }
        for (auto it = item.cbegin(); it != item.cend(); ++it) {
            offsets.push_back(quint64(out.size()));
            appendData(out, it.value());
        }
        next = firstValue + quint64(item.size());
    }

    const quint64 tableOffset = quint64(out.size());
    const int offsetSize = bytesFor(tableOffset);
    for (quint64 offset : offsets)
        appendBigEndian(out, offset, offsetSize);
    out.append(QByteArray(6, '\0'));
    out.append(char(offsetSize));
    out.append(char(refSize));
    appendBigEndian(out, objectCount, 8);
    appendBigEndian(out, 0, 8); // the top object: the array
    appendBigEndian(out, tableOffset, 8);
    return out;
}

namespace {

// A reader over the whole document; every read is checked against its end.
class Reader
{
public:
    explicit Reader(const QByteArray& bytes)
        : m_bytes(bytes)
    { }

    std::optional<QList<PasteboardItem>> readPayload()
    {
        if (m_bytes.size() < headerSize + trailerSize || std::memcmp(m_bytes.constData(), magic, headerSize) != 0)
            return std::nullopt;
        const qsizetype trailer = m_bytes.size() - trailerSize;
        m_offsetSize = byteAt(trailer + 6);
        m_refSize = byteAt(trailer + 7);
        m_objectCount = bigEndian(trailer + 8, 8);
        const quint64 top = bigEndian(trailer + 16, 8);
        m_tableOffset = bigEndian(trailer + 24, 8);
        if (!validSize(m_offsetSize) || !validSize(m_refSize) || top >= m_objectCount)
            return std::nullopt;
        // The offset table lies between the header and the trailer.
        if (m_tableOffset < quint64(headerSize) || m_tableOffset > quint64(trailer) ||
            m_objectCount > (quint64(trailer) - m_tableOffset) / quint64(m_offsetSize))
            return std::nullopt;
        return readArrayOfDictionaries(top);
    }

private:
    static bool validSize(int size) { return size == 1 || size == 2 || size == 4 || size == 8; }

    int byteAt(qsizetype at) const { return static_cast<unsigned char>(m_bytes.at(at)); }

    quint64 bigEndian(qsizetype at, int size) const
    {
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | quint64(byteAt(at + i));
        return value;
    }

    bool inObjects(quint64 at, quint64 length) const
    {
        return at >= quint64(headerSize) && at <= m_tableOffset && length <= m_tableOffset - at;
    }

    std::optional<quint64> objectOffset(quint64 ref) const
    {
        if (ref >= m_objectCount)
            return std::nullopt;
        const quint64 offset = bigEndian(qsizetype(m_tableOffset + ref * quint64(m_offsetSize)), m_offsetSize);
        if (!inObjects(offset, 1))
            return std::nullopt;
        return offset;
    }

    struct Header
    {
        int marker = 0;
        quint64 count = 0;
        quint64 body = 0; // where the object's content starts
    };

    std::optional<Header> header(quint64 ref) const
    {
        const std::optional<quint64> at = objectOffset(ref);
        if (!at)
            return std::nullopt;
        const int first = byteAt(qsizetype(*at));
        Header h {first & 0xF0, quint64(first & 0x0F), *at + 1};
        if (h.count == 0x0F && h.marker != 0x00 && h.marker != 0x10 && h.marker != 0x20 && h.marker != 0x30) {
            if (!inObjects(h.body, 1))
                return std::nullopt;
            const int intMarker = byteAt(qsizetype(h.body));
            if ((intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3)
                return std::nullopt;
            const int size = 1 << (intMarker & 0x0F);
            if (!inObjects(h.body + 1, quint64(size)))
                return std::nullopt;
            h.count = bigEndian(qsizetype(h.body + 1), size);
            h.body += 1 + quint64(size);
        }
        return h;
    }

    std::optional<std::vector<quint64>> refs(quint64 at, quint64 count) const
    {
        if (count > m_objectCount || !inObjects(at, count * quint64(m_refSize)))
            return std::nullopt;
        std::vector<quint64> out;
        out.reserve(count);
        for (quint64 i = 0; i < count; ++i)
            out.push_back(bigEndian(qsizetype(at + i * quint64(m_refSize)), m_refSize));
        return out;
    }

    std::optional<QString> readString(quint64 ref) const
    {
        const std::optional<Header> h = header(ref);
        if (!h)
            return std::nullopt;
        if (h->marker == AsciiMarker) {
            if (!inObjects(h->body, h->count))
                return std::nullopt;
            const QByteArray ascii = m_bytes.mid(qsizetype(h->body), qsizetype(h->count));
            for (char c : ascii) {
                if (static_cast<unsigned char>(c) > 0x7F)
                    return std::nullopt;
            }
            return QString::fromLatin1(ascii);
        }
        if (h->marker == Utf16Marker) {
            if (h->count > m_tableOffset / 2 || !inObjects(h->body, h->count * 2))
                return std::nullopt;
            QString text(qsizetype(h->count), Qt::Uninitialized);
            for (quint64 i = 0; i < h->count; ++i)
                text[qsizetype(i)] = QChar(char16_t(bigEndian(qsizetype(h->body + 2 * i), 2)));
            return text;
        }
        return std::nullopt;
    }

    std::optional<QByteArray> readData(quint64 ref) const
    {
        const std::optional<Header> h = header(ref);
        if (!h || h->marker != DataMarker || !inObjects(h->body, h->count))
            return std::nullopt;
        return m_bytes.mid(qsizetype(h->body), qsizetype(h->count));
    }

    std::optional<PasteboardItem> readDictionary(quint64 ref) const
    {
        const std::optional<Header> h = header(ref);
        if (!h || h->marker != DictMarker)
            return std::nullopt;
        const std::optional<std::vector<quint64>> keys = refs(h->body, h->count);
        const std::optional<std::vector<quint64>> values =
            keys ? refs(h->body + h->count * quint64(m_refSize), h->count) : std::nullopt;
        if (!values)
            return std::nullopt;
        PasteboardItem item;
        for (size_t i = 0; i < keys->size(); ++i) {
            // Keys and values are strings and data, which hold no references: no cycle can pass through them.
            std::optional<QString> key = readString((*keys)[i]);
            std::optional<QByteArray> value = readData((*values)[i]);
            if (!key || !value)
                return std::nullopt;
            item.insert(*key, *value);
        }
        return item;
    }

    std::optional<QList<PasteboardItem>> readArrayOfDictionaries(quint64 ref) const
    {
        const std::optional<Header> h = header(ref);
        if (!h || h->marker != ArrayMarker)
            return std::nullopt;
        const std::optional<std::vector<quint64>> elements = refs(h->body, h->count);
        if (!elements)
            return std::nullopt;
        QList<PasteboardItem> items;
        for (quint64 element : *elements) {
            // A dictionary holds only strings and data, so the array is as deep as the document may go here.
            if (element == ref)
                return std::nullopt;
            std::optional<PasteboardItem> item = readDictionary(element);
            if (!item)
                return std::nullopt;
            items.append(std::move(*item));
        }
        return items;
    }

    const QByteArray& m_bytes;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_tableOffset = 0;
};

} // namespace

std::optional<QList<PasteboardItem>> read(const QByteArray& bytes)
{
    return Reader(bytes).readPayload();
}

} // namespace zv::bplist
