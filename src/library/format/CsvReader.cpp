#include "library/format/CsvReader.h"

#include "core/Text.h"

#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace zv::CsvReader {

namespace {
const QStringList abbreviationNames {QStringLiteral("abbreviation"), QStringLiteral("abbr"),
                                     QStringLiteral("shortcut")};
const QStringList nameNames {QStringLiteral("name"), QStringLiteral("label"), QStringLiteral("description")};
const QStringList textNames {QStringLiteral("text"), QStringLiteral("content"), QStringLiteral("snippet"),
                             QStringLiteral("phrase")};

// Bytes decoded at a time: the text of a large file is never held whole beside its bytes.
constexpr qsizetype pieceSize = qsizetype(1) << 20;

bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

bool isAscii(QChar c)
{
    return c.unicode() < 0x80;
}

// Whether the ASCII character at `i` is a user-perceived character by itself. Only a mark after it or a prepended
// character before it can join it to another, and neither is ASCII: with ASCII on both sides (or the end of the
// text), it stands alone. Otherwise the few code units around it are asked.
bool standsAlone(QStringView text, qsizetype i)
{
    if ((i == 0 || isAscii(text[i - 1])) && (i + 1 == text.size() || isAscii(text[i + 1])))
        return true;
    const qsizetype from = std::max<qsizetype>(0, i - 2);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme,
                               text.sliced(from, std::min(text.size(), i + 3) - from).toString());
    finder.setPosition(i - from);
    if (!finder.isAtBoundary())
        return false;
    finder.setPosition(i - from + 1);
    return finder.isAtBoundary();
}

// The separator of a file: ";" when its first line has more semicolons than commas, else ",".
class SeparatorChoice
{
public:
    // Counts in `text`, the next piece of the file; false once the first line has ended.
    bool read(QStringView text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                return false;
            if (c == QLatin1Char(';') && standsAlone(text, i))
                ++m_semicolons;
            else if (c == QLatin1Char(',') && standsAlone(text, i))
                ++m_commas;
        }
        return true;
    }
    QChar separator() const { return m_semicolons > m_commas ? QLatin1Char(';') : QLatin1Char(','); }

private:
    qsizetype m_semicolons = 0;
    qsizetype m_commas = 0;
};

// Reads records out of a text given in pieces, each record handed on as it ends. A field keeps at most
// maxFieldLength units and a record at most maxColumns fields: a quote left open or a line of separators is read
// past, not kept.
class RecordReader
{
public:
    RecordReader(QChar separator, const std::function<void(Record&&)>& take)
        : m_separator(separator)
        , m_take(take)
    { }

    // The next piece: it ends at the end of the text or between two ASCII characters of which the first is no
    // quote and no CR, where nothing read depends on what follows.
    void read(QStringView text)
    {
        qsizetype i = 0;
        while (i < text.size()) {
            const qsizetype end = nextSpecial(text, i);
            add(text.sliced(i, end - i));
            i = end;
            if (i < text.size())
                i = readSpecial(text, i);
        }
    }

    // The end of the text; an open quote keeps what was read.
    void finish()
    {
        if (!m_field.isEmpty() || !m_record.isEmpty() || m_droppedFields > 0)
            endRecord();
    }

private:
    // The first character from `i` on that may end a field, a record or a quoted section.
    qsizetype nextSpecial(QStringView text, qsizetype i) const
    {
        for (; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == QLatin1Char('"') ||
                (!m_quoted && (c == m_separator || c == QLatin1Char('\n') || c == QLatin1Char('\r'))))
                return i;
        }
        return i;
    }

    // Reads the character at `i` found by nextSpecial; where the reading goes on.
    qsizetype readSpecial(QStringView text, qsizetype i)
    {
        const QChar c = text[i];
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            endRecord();
            const bool pair = c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n');
            return i + (pair ? 2 : 1);
        }
        if (!standsAlone(text, i)) {
            add(text.sliced(i, 1));
            return i + 1;
        }
        if (m_quoted) {
            // A doubled quote stands for one; any other ends the quoted section.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"') && standsAlone(text, i + 1)) {
                add(text.sliced(i, 1));
                return i + 2;
            }
            m_quoted = false;
            return i + 1;
        }
        if (c == QLatin1Char('"')) {
            if (m_field.isEmpty())
                m_quoted = true;
            else
                add(text.sliced(i, 1));
            return i + 1;
        }
        endField();
        return i + 1;
    }

    void add(QStringView run)
    {
        qsizetype room = std::min(run.size(), maxFieldLength - m_field.size());
        if (room <= 0)
            return;
        if (room < run.size() && run[room - 1].isHighSurrogate())
            --room; // never half a character
        // Most fields come in one run: made at their size, they need no second allocation to shed spare room.
        if (m_field.isEmpty())
            m_field = run.first(room).toString();
        else
            m_field.append(run.first(room));
    }

    void endField()
    {
        if (m_record.size() >= maxColumns) {
            m_field.clear();
            ++m_droppedFields;
            return;
        }
        if (m_field.capacity() > m_field.size() + 16)
            m_field.squeeze();
        m_record.append(std::exchange(m_field, QString()));
    }

    // A blank line (one empty field) gives no record.
    void endRecord()
    {
        endField();
        const qsizetype fields = m_record.size();
        if (!(fields == 1 && m_record.first().isEmpty() && m_droppedFields == 0))
            m_take(std::move(m_record));
        m_record = Record();
        m_record.reserve(fields); // the next record is likely as wide
        m_droppedFields = 0;
    }

    QChar m_separator;
    const std::function<void(Record&&)>& m_take;
    Record m_record;
    QString m_field;
    qsizetype m_droppedFields = 0;
    bool m_quoted = false;
};

QString decodedText(QByteArrayView bytes)
{
    // Invalid sequences become U+FFFD; the byte-order mark is kept here and removed by the reader.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// Where the piece from `from` ends: after about pieceSize bytes, between two ASCII characters of which the first is
// no quote and no CR (RecordReader::read), so that no character is cut either; the end when there is no such place.
qsizetype pieceEnd(const QByteArray& bytes, qsizetype from)
{
    for (qsizetype at = std::min(from + pieceSize, bytes.size()); at < bytes.size(); ++at) {
        const char before = bytes[at - 1];
        if (uchar(before) < 0x80 && uchar(bytes[at]) < 0x80 && before != '"' && before != '\r')
            return at;
    }
    return bytes.size();
}

// Hands the file's text to `read` piece by piece, without the byte-order mark, until `read` returns false.
template <typename Read> void forEachPiece(const QByteArray& bytes, Read read)
{
    for (qsizetype from = 0; from < bytes.size();) {
        const qsizetype to = pieceEnd(bytes, from);
        QString piece = decodedText(QByteArrayView(bytes).sliced(from, to - from));
        if (from == 0 && piece.startsWith(QChar(0xFEFF)))
            piece.remove(0, 1);
        if (!read(QStringView(piece)))
            return;
        from = to;
    }
}

QString field(const Record& record, int column)
{
    return column >= 0 && column < record.size() ? record.at(column) : QString();
}

Record normalizedHeader(const Record& record)
{
    Record header;
    for (const QString& cell : record)
        header.append(text::lower(trimmed(cell)));
    return header;
}

// Where a row's fields are: from the header, or the first three columns of a file without one.
struct Columns
{
    int abbreviation = 0;
    std::optional<int> name = 1;
    int text = 2;
};
} // namespace

QString trimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

void endRecord(Record& record, QString& field, std::vector<Record>& records)
{
    record.append(field);
    field.clear();
    if (!(record.size() == 1 && record.first().isEmpty()))
        records.push_back(record);
    record.clear();
}

std::vector<Record> parse(const QString& text)
{
    SeparatorChoice choice;
    choice.read(text);
    std::vector<Record> records;
    const std::function<void(Record &&)> take = [&](Record&& record) { records.push_back(std::move(record)); };
    RecordReader reader(choice.separator(), take);
    reader.read(text);
    reader.finish();
    return records;
}

std::optional<int> columnIndex(const QStringList& names, const Record& header)
{
    for (int i = 0; i < header.size(); ++i) {
        if (names.contains(header.at(i)))
            return i;
    }
    return std::nullopt;
}

std::optional<Row> makeRow(const Record& record, int abbreviationColumn, std::optional<int> nameColumn, int textColumn)
{
    Row row;
    row.abbreviation = trimmed(field(record, abbreviationColumn));
    if (nameColumn)
        row.name = trimmed(field(record, *nameColumn));
    row.text = field(record, textColumn);
    row.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (row.abbreviation.isEmpty() && row.text.isEmpty())
        return std::nullopt;
    return row;
}

void forEachRow(const QByteArray& bytes, const std::function<void(Row&&)>& take)
{
    SeparatorChoice choice;
    forEachPiece(bytes, [&](QStringView piece) { return choice.read(piece); });
    std::optional<Columns> columns;
    const std::function<void(Record &&)> takeRecord = [&](Record&& record) {
        if (!columns) {
            // The first record is the header when it names the abbreviation and the text column.
            const Record header = normalizedHeader(record);
            const auto abbreviation = columnIndex(abbreviationNames, header);
            const auto text = columnIndex(textNames, header);
            columns.emplace();
            if (abbreviation && text) {
                *columns = Columns {*abbreviation, columnIndex(nameNames, header), *text};
                return;
            }
        }
        if (std::optional<Row> row = makeRow(record, columns->abbreviation, columns->name, columns->text))
            take(std::move(*row));
    };
    RecordReader reader(choice.separator(), takeRecord);
    forEachPiece(bytes, [&](QStringView piece) {
        reader.read(piece);
        return true;
    });
    reader.finish();
}

std::vector<Row> rows(const QByteArray& bytes)
{
    std::vector<Row> result;
    forEachRow(bytes, [&](Row&& row) { result.push_back(std::move(row)); });
    return result;
}

} // namespace zv::CsvReader
