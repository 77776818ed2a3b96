#include "clipboard/BinaryPropertyList.h"
#include "support/TempDir.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace zv;

namespace {

QList<QList<PasteboardItem>> samplePayloads()
{
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.append(char(i));
    PasteboardItem many;
    for (int i = 0; i < 20; ++i)
        many.insert(QStringLiteral("type.%1").arg(i), QByteArray(i * 37, char('a' + i % 26)));
    return {
        {},
        {PasteboardItem {}},
        {{{QStringLiteral("public.utf8-plain-text"), "hello"}}},
        {{{QStringLiteral("public.png"), allBytes}, {QStringLiteral("public.html"), QByteArray()}},
         {{QStringLiteral("public.file-url"), "file:///x/a%20b.txt"}}},
        {{{QStringLiteral("typé ünïcode 📋"), "x"}}},
        {many},
        {{{QStringLiteral("big"), QByteArray(70'000, 'z')}}}, // 4-byte offsets
    };
}

// Python's plistlib as the independent reader and writer: items as lists of [type, base64 data].
std::optional<QByteArray> runPython(const QString& script, const QStringList& args)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(python, QStringList {QStringLiteral("-c"), script} + args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        ADD_FAILURE() << process.readAllStandardError().toStdString();
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

const QString readScript = QStringLiteral(R"(
import base64, json, plistlib, sys
with open(sys.argv[1], 'rb') as f:
    data = plistlib.load(f, fmt=plistlib.FMT_BINARY)
print(json.dumps([[[k, base64.b64encode(v).decode()] for k, v in d.items()] for d in data]))
)");

const QString writeScript = QStringLiteral(R"(
import base64, json, plistlib, sys
items = json.loads(open(sys.argv[1]).read())
data = [{k: base64.b64decode(v) for k, v in d} for d in items]
sys.stdout.buffer.write(plistlib.dumps(data, fmt=plistlib.FMT_BINARY))
)");

QList<PasteboardItem> fromJson(const QByteArray& json)
{
    QList<PasteboardItem> items;
    for (const QJsonValue& map : QJsonDocument::fromJson(json).array()) {
        PasteboardItem item;
        for (const QJsonValue& entry : map.toArray())
            item.insert(entry.toArray().at(0).toString(),
                        QByteArray::fromBase64(entry.toArray().at(1).toString().toLatin1()));
        items.append(item);
    }
    return items;
}

QByteArray toJson(const QList<PasteboardItem>& items)
{
    QJsonArray array;
    for (const PasteboardItem& item : items) {
        QJsonArray map;
        for (auto it = item.cbegin(); it != item.cend(); ++it)
            map.append(QJsonArray {it.key(), QString::fromLatin1(it.value().toBase64())});
        array.append(map);
    }
    return QJsonDocument(array).toJson();
}

} // namespace

TEST(BinaryPropertyList, RoundTrips)
{
    for (const auto& payload : samplePayloads()) {
        SCOPED_TRACE(payload.size());
        const QByteArray bytes = bplist::write(payload);
        EXPECT_TRUE(bytes.startsWith("bplist00"));
        EXPECT_EQ(bplist::read(bytes), payload);
    }
}

TEST(BinaryPropertyList, AgreesWithPythonsPlistlibBothWays)
{
    zv::test::TempDir dir;
    for (const auto& payload : samplePayloads()) {
        SCOPED_TRACE(toJson(payload).left(200).toStdString());
        QFile file(dir.file(QStringLiteral("payload.bplist")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bplist::write(payload));
        file.close();
        const std::optional<QByteArray> read = runPython(readScript, {file.fileName()});
        if (!read)
            GTEST_SKIP() << "python3 is not installed";
        EXPECT_EQ(fromJson(*read), payload);

        QFile json(dir.file(QStringLiteral("payload.json")));
        ASSERT_TRUE(json.open(QIODevice::WriteOnly | QIODevice::Truncate));
        json.write(toJson(payload));
        json.close();
        const std::optional<QByteArray> written = runPython(writeScript, {json.fileName()});
        EXPECT_EQ(bplist::read(*written), payload) << "our reader reads Python's layout";
    }
}

TEST(BinaryPropertyList, RejectsWhatIsNotAnArrayOfMapsFromStringsToData)
{
    const QByteArray good = bplist::write({{{QStringLiteral("t"), "v"}}});
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"header only", "bplist00"},
        {"other version", QByteArray(good).replace(0, 8, "bplist01")},
        {"cut short", good.left(good.size() - 1)},
        {"top object past the count", QByteArray(good).replace(good.size() - 9, 1, "\x09")},
        {"table offset past the end", QByteArray(good).replace(good.size() - 1, 1, "\xff")},
        {"value is a string, not data", QByteArray(good).replace(QByteArray("\x41v"), QByteArray("\x51v"))},
        {"XML property list", R"(<?xml version="1.0"?><plist><array/></plist>)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(bplist::read(c.bytes));
    }
}
