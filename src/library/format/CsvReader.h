#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Reading snippets that another text expander exported as CSV: comma or semicolon separated, quoted fields that
// may hold separators, quotes and line breaks, an optional header row. Pure functions, safe on any thread.
namespace zv::CsvReader {

struct Row
{
    QString abbreviation; // trimmed
    QString name; // trimmed, may be empty
    QString text; // CR LF turned into LF, not trimmed

    friend bool operator==(const Row& a, const Row& b) = default;
};

using Record = QStringList;

// A record keeps at most maxColumns fields and a field at most maxFieldLength UTF-16 units; the rest is read past.
// A quote left open or a line of separators then costs no more memory than a snippet could use.
constexpr qsizetype maxColumns = 256;
constexpr qsizetype maxFieldLength = qsizetype(1) << 20;

// Every row that holds an abbreviation or a text, header row excluded.
std::vector<Row> rows(const QByteArray& bytes);
// The same, each row handed to `take` as soon as its record is read: the file's text and its rows are never all
// held at once. The bytes are decoded piece by piece.
void forEachRow(const QByteArray& bytes, const std::function<void(Row&&)>& take);
// All records of the text; blank lines give none.
std::vector<Record> parse(const QString& text);
// The first header cell equal to any of `names`.
std::optional<int> columnIndex(const QStringList& names, const Record& header);
std::optional<Row> makeRow(const Record& record, int abbreviationColumn, std::optional<int> nameColumn, int textColumn);
// Closes the field being built and the record; a blank line (one empty field) is dropped.
void endRecord(Record& record, QString& field, std::vector<Record>& records);

// Trims spaces (Unicode space separators) and tabs at both ends.
QString trimmed(const QString& text);

} // namespace zv::CsvReader
