#include "library/format/CsvReader.h"

#include <gtest/gtest.h>

using namespace zv;
using CsvReader::Row;

namespace zv::CsvReader {
void PrintTo(const Row& row, std::ostream* os)
{
    *os << "(" << row.abbreviation.toStdString() << " | " << row.name.toStdString() << " | " << row.text.toStdString()
        << ")";
}
} // namespace zv::CsvReader

namespace {

struct ParseCase
{
    const char* label;
    QString text;
    std::vector<QStringList> records;
};

TEST(CsvReader, ParsesRecords)
{
    const ParseCase cases[] = {
        {"quoted separator", QStringLiteral("a,\"b,c\",d"), {{"a", "b,c", "d"}}},
        {"doubled quote and line break in quotes",
         QStringLiteral("x,\"say \"\"hi\"\"\nthere\"\ny,z"),
         {{"x", "say \"hi\"\nthere"}, {"y", "z"}}},
        {"quote inside an unquoted field", QStringLiteral("ab\"c,d"), {{"ab\"c", "d"}}},
        {"text after a closing quote joins the field", QStringLiteral("\"ab\"cd,e"), {{"abcd", "e"}}},
        {"semicolons win over commas in the first line",
         QStringLiteral("a;b,c;d\n1,2;3"),
         {{"a", "b,c", "d"}, {"1,2", "3"}}},
        {"a tie keeps the comma", QStringLiteral("a;b,c"), {{"a;b", "c"}}},
        {"separator from the first line only", QStringLiteral("a,b\r\nx;y;z;w"), {{"a", "b"}, {"x;y;z;w"}}},
        {"blank lines dropped, lone CR ends a record", QStringLiteral("a\n\n\r\nb\rc\n"), {{"a"}, {"b"}, {"c"}}},
        {"empty fields kept", QStringLiteral(",\n"), {{"", ""}}},
        {"open quote at the end keeps what was read", QStringLiteral("a,\"bc"), {{"a", "bc"}}},
        {"empty text", QString(), {}},
        // A combining mark on a quote makes it another character, not a quote.
        {"quote with a combining mark", QStringLiteral("\"\u0301a,b"), {{"\"\u0301a", "b"}}},
    };
    for (const ParseCase& c : cases) {
        std::vector<QStringList> got;
        for (const auto& record : CsvReader::parse(c.text))
            got.push_back(record);
        EXPECT_EQ(got, c.records) << c.label;
    }
}

struct RowsCase
{
    const char* label;
    QByteArray bytes;
    std::vector<Row> rows;
};

TEST(CsvReader, ReadsRows)
{
    const RowsCase cases[] = {
        {"header in any case with semicolons",
         "Shortcut;Label;Phrase\n!sig;Signature;Best regards",
         {{"!sig", "Signature", "Best regards"}}},
        {"no abbreviation column: no header", "name,text\n", {{"name", "text", ""}}},
        {"header without a name column", "abbreviation,text\n;hi,Hello\n", {{";hi", "", "Hello"}}},
        {"header cells trimmed, columns in any order", " TEXT\t, Abbr \nHello,;hi\n", {{";hi", "", "Hello"}}},
        {"positional columns, extras ignored, missing empty",
         ";a,A,alpha,zzz\n;b,B\n",
         {{";a", "A", "alpha"}, {";b", "B", ""}}},
        {"fields trimmed except the text; CR LF in text becomes LF",
         "  ;a\t,  N  ,\" t\r\nu\rv \"\n",
         {{";a", "N", " t\nu\rv "}}},
        {"line of spaces and name-only rows give nothing", "   \n,only name\n;x,,y\n", {{";x", "", "y"}}},
        {"byte-order mark removed",
         "\xEF\xBB\xBF"
         "abbr,text\n;b,B\n",
         {{";b", "", "B"}}},
        {"invalid UTF-8 becomes replacement", ";a,n,\xFF\n", {{";a", "n", QStringLiteral("\uFFFD")}}},
        {"CR LF file with many commas in data", "abbreviation;name;text\r\n!a;b;x,y,z,w\r\n", {{"!a", "b", "x,y,z,w"}}},
        {"empty file", "", {}},
    };
    for (const RowsCase& c : cases)
        EXPECT_EQ(CsvReader::rows(c.bytes), c.rows) << c.label;
}

TEST(CsvReader, ColumnIndexTakesTheFirstMatchingCell)
{
    const QStringList names {"text", "content"};
    EXPECT_EQ(CsvReader::columnIndex(names, {"x", "content", "text"}), 1);
    EXPECT_EQ(CsvReader::columnIndex(names, {"x", "y"}), std::nullopt);
}

// A quote left open or a line of separators costs no more than the text itself: a field keeps at most
// maxFieldLength code units and a record at most maxColumns fields, and the reading goes on after them.
TEST(CsvReader, FieldsAndColumnsAreCapped)
{
    const qsizetype cap = CsvReader::maxFieldLength;
    const QString longField(cap + 10, u'x');
    const struct
    {
        const char* label;
        QString text;
        std::vector<qsizetype> firstSizes; // of the first record's fields
        qsizetype records;
    } cases[] = {
        {"long field", longField + QStringLiteral(",b\nc"), {cap, 1}, 2},
        {"quote left open", QStringLiteral("a,\"") + longField + QStringLiteral("\nmore"), {1, cap}, 1},
        {"line of separators", QString(CsvReader::maxColumns + 5, u',') + QStringLiteral("\nnext"),
         std::vector<qsizetype>(size_t(CsvReader::maxColumns), 0), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<CsvReader::Record> records = CsvReader::parse(c.text);
        ASSERT_EQ(qsizetype(records.size()), c.records);
        std::vector<qsizetype> sizes;
        for (const QString& field : records.front())
            sizes.push_back(field.size());
        EXPECT_EQ(sizes, c.firstSizes);
        if (c.records > 1) {
            EXPECT_EQ(records.back().join(u','), c.text.section(u'\n', -1));
        }
    }
}

} // namespace
