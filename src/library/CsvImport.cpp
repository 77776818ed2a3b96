#include "CsvImport.h"

#include "core/Text.h"

#include <QStringDecoder>

namespace zv::CsvImport {

namespace {
const QStringList abbreviationNames {QStringLiteral("abbreviation"), QStringLiteral("abbr"),
                                     QStringLiteral("shortcut")};
const QStringList nameNames {QStringLiteral("name"), QStringLiteral("label"), QStringLiteral("description")};
const QStringList textNames {QStringLiteral("text"), QStringLiteral("content"), QStringLiteral("snippet"),
                             QStringLiteral("phrase")};

bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

bool isLineBreak(const QString& c)
{
    return c == QLatin1String("\n") || c == QLatin1String("\r") || c == QLatin1String("\r\n");
}

QChar chooseSeparator(const QStringList& characters)
{
    int semicolons = 0;
    int commas = 0;
    for (const QString& c : characters) {
        if (isLineBreak(c))
            break;
        if (c == QLatin1String(";"))
            ++semicolons;
        else if (c == QLatin1String(","))
            ++commas;
    }
    return semicolons > commas ? QLatin1Char(';') : QLatin1Char(',');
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

QString decodeUtf8(const QByteArray& bytes)
{
    // Invalid sequences become U+FFFD; the byte-order mark is kept here and removed by the reader.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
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
    // User-perceived characters, so that a combining mark after a quote or separator stays with it and a CR LF
    // pair is one line break.
    const QStringList characters = text::graphemes(text);
    const QString separator(chooseSeparator(characters));
    const QString quote(QLatin1Char('"'));

    std::vector<Record> records;
    Record record;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const QString& c = characters.at(i);
        if (quoted) {
            if (c != quote) {
                current += c;
            } else if (i + 1 < characters.size() && characters.at(i + 1) == quote) {
                current += quote;
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == quote && current.isEmpty()) {
            quoted = true;
        } else if (c == separator) {
            record.append(current);
            current.clear();
        } else if (isLineBreak(c)) {
            endRecord(record, current, records);
        } else {
            current += c;
        }
    }
    if (!current.isEmpty() || !record.isEmpty())
        endRecord(record, current, records);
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

std::vector<Row> rows(const QByteArray& bytes)
{
    QString text = decodeUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const std::vector<Record> records = parse(text);
    if (records.empty())
        return {};

    const Record header = normalizedHeader(records.front());
    const auto abbreviation = columnIndex(abbreviationNames, header);
    const auto textColumn = columnIndex(textNames, header);
    const bool hasHeader = abbreviation && textColumn;

    std::vector<Row> result;
    for (size_t i = hasHeader ? 1 : 0; i < records.size(); ++i) {
        const auto row = hasHeader ? makeRow(records[i], *abbreviation, columnIndex(nameNames, header), *textColumn)
                                   : makeRow(records[i], 0, 1, 2);
        if (row)
            result.push_back(*row);
    }
    return result;
}

} // namespace zv::CsvImport
