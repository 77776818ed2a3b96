#include "platform/SurroundingText.h"

#include <gtest/gtest.h>

#include <string>

namespace zv::test {
namespace {

using surrounding_text::window;

// The whole text converted, as a field's report used to be read: the last `window` code points before the caret.
QString tailOf(const QString& text, qsizetype codePointCaret)
{
    const std::u32string all = text.toStdU32String();
    const size_t caret = std::min(all.size(), size_t(codePointCaret));
    const size_t start = caret > size_t(window) ? caret - size_t(window) : 0;
    return QString::fromStdU32String(all.substr(start, caret - start));
}

QString repeated(const QString& part, int times)
{
    QString s;
    for (int i = 0; i < times; ++i)
        s += part;
    return s;
}

// The caret of IBus counts code points from the start, the compositor's bytes; either way the text kept is the one
// before the caret, whole characters only, at most `window` of them.
TEST(SurroundingText, TheTextBeforeTheCaretWhateverTheCaretCounts)
{
    const QString emoji = QStringLiteral("😀"); // one code point, two UTF-16 units, four bytes
    const QString accented = QStringLiteral("e\u0301"); // one grapheme, two code points, three bytes
    const QString longText = repeated(QStringLiteral("ab") + emoji + accented, 20'000);
    enum class Counts { CodePoints, Bytes };
    const struct
    {
        const char* name;
        QString text;
        Counts counts;
        quint64 caret;
        QString expected;
    } cases[] = {
        {"ASCII, caret at the end", QStringLiteral("hello ;hi"), Counts::CodePoints, 9, QStringLiteral("hello ;hi")},
        {"caret at the start", QStringLiteral("hello"), Counts::CodePoints, 0, QString()},
        {"caret past the end", QStringLiteral("hello"), Counts::CodePoints, 99, QStringLiteral("hello")},
        {"an astral character before the caret", QStringLiteral("a😀b;x"), Counts::CodePoints, 3, QStringLiteral("a😀b")},
        {"a combining mark before the caret", QStringLiteral("ae\u0301;x"), Counts::CodePoints, 3,
         QStringLiteral("ae\u0301")},
        {"caret between a letter and its mark", QStringLiteral("ae\u0301;x"), Counts::CodePoints, 2,
         QStringLiteral("ae")},
        {"caret in the middle of a long text", longText, Counts::CodePoints, 50'001, tailOf(longText, 50'001)},
        {"window starting on an astral character", repeated(emoji, 300), Counts::CodePoints, 300,
         repeated(emoji, int(window))},
        // The base letter falls out of the window; its mark stays, as a character of its own.
        {"window starting inside a grapheme", QStringLiteral("xe\u0301") + repeated(QStringLiteral("a"), 255),
         Counts::CodePoints, 258, QStringLiteral("\u0301") + repeated(QStringLiteral("a"), 255)},
        {"bytes: after an astral character", QStringLiteral("a😀b"), Counts::Bytes, 5, QStringLiteral("a😀")},
        {"bytes: caret inside an astral character", QStringLiteral("a😀b"), Counts::Bytes, 3, QStringLiteral("a")},
        {"bytes: after a combining mark", QStringLiteral("ae\u0301b"), Counts::Bytes, 4, QStringLiteral("ae\u0301")},
        {"bytes: caret past the end", QStringLiteral("a😀"), Counts::Bytes, 99, QStringLiteral("a😀")},
        // Each repetition is 9 bytes and 5 code points: the caret after 6,000 of them.
        {"bytes: caret in the middle of a long text", longText, Counts::Bytes, 6'000 * 9, tailOf(longText, 6'000 * 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray utf8 = c.text.toUtf8();
        const QString kept = c.counts == Counts::CodePoints
            ? surrounding_text::beforeCodePointCaret(utf8.constData(), c.caret)
            : surrounding_text::beforeByteCaret(utf8.constData(), c.caret);
        EXPECT_EQ(kept, c.expected);
        EXPECT_LE(kept.toStdU32String().size(), size_t(window));
        EXPECT_FALSE(!kept.isEmpty() && kept.front().isLowSurrogate());
    }
    EXPECT_EQ(surrounding_text::beforeCodePointCaret(nullptr, 3), QString());
    EXPECT_EQ(surrounding_text::beforeByteCaret(nullptr, 3), QString());
}

} // namespace
} // namespace zv::test
