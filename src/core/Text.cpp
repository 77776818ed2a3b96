#include "Text.h"

#include <QHash>
#include <QTextBoundaryFinder>
#include <QUuid>
#include <QtEndian>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zv::text {

bool isAscii(const QString& s)
{
    for (QChar c : s) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

namespace {

// ASCII letters map to ASCII letters under the Unicode default case mapping, so plain ids (all of them, in
// practice) skip Qt's table-driven conversion, which dominated merging large libraries.
template <char16_t From, char16_t To> QString mapAsciiCase(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && (s[i].unicode() < From || s[i].unicode() > To))
        ++i;
    if (i == s.size())
        return s;
    QString out = s;
    char16_t* data = reinterpret_cast<char16_t*>(out.data());
    for (; i < out.size(); ++i) {
        if (data[i] >= From && data[i] <= To)
            data[i] = char16_t(data[i] ^ 0x20);
    }
    return out;
}
} // namespace

QString lower(const QString& s)
{
    return isAscii(s) ? mapAsciiCase<u'A', u'Z'>(s) : s.toLower();
}

QString upper(const QString& s)
{
    return isAscii(s) ? mapAsciiCase<u'a', u'z'>(s) : s.toUpper();
}

bool sameId(const QString& a, const QString& b)
{
    // Plain ids, nearly all of them, compare letter by letter without case mapping: a lookup by id goes through
    // the whole library, and lower-casing both sides of each comparison cost two new texts. Case mapping works
    // character by character and never maps one to nothing, so two texts whose ASCII beginnings agree differ
    // at the first ASCII letters that differ, or where one ends; a character beyond ASCII (the Kelvin sign
    // lower-cases to k) leaves the rest to the full mapping.
    const auto fold = [](char16_t u) { return u >= u'A' && u <= u'Z' ? char16_t(u | 0x20) : u; };
    const char16_t* x = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* y = reinterpret_cast<const char16_t*>(b.constData());
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype i = 0;
#if defined(__SSE2__)
    // Runs of eight equal ASCII units at once: ids of one library often share long beginnings.
    for (; i + 8 <= common; i += 8) {
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i));
        const __m128i ascii =
            _mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(u, v), _mm_set1_epi16(short(0xFF80))), _mm_setzero_si128());
        if (_mm_movemask_epi8(_mm_and_si128(ascii, _mm_cmpeq_epi16(u, v))) != 0xFFFF)
            break; // the units below decide
    }
#endif
    for (; i < common; ++i) {
        if ((x[i] | y[i]) >= 0x80)
            return lower(a) == lower(b);
        if (fold(x[i]) != fold(y[i]))
            return false;
    }
    return a.size() == b.size();
}

QString nfc(const QString& s)
{
    // ASCII is already in every normal form; skipping it keeps comparisons of plain text cheap.
    return isAscii(s) ? s : s.normalized(QString::NormalizationForm_C);
}

bool equal(const QString& a, const QString& b)
{
    if (a.constData() == b.constData() && a.size() == b.size())
        return true; // shared copies, the usual case when comparing a library with its merge
    if (a == b)
        return true;
    if (isAscii(a) && isAscii(b))
        return false;
    return nfc(a) == nfc(b);
}

bool equal(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a.has_value() == b.has_value() && (!a || equal(*a, *b));
}

size_t hash(const QString& s)
{
    return qHash(nfc(s));
}

QString lfLineBreaks(QString s)
{
    if (!s.contains(u'\r')) // spares the search set-up for the many texts without
        return s;
    while (s.contains(QLatin1String("\r\n")))
        s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return s;
}

std::vector<qsizetype> graphemeBoundaries(const QString& s)
{
    std::vector<qsizetype> bounds {0};
    if (s.isEmpty())
        return bounds;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    for (qsizetype p = finder.toNextBoundary(); p != -1; p = finder.toNextBoundary())
        bounds.push_back(p);
    return bounds;
}

QStringList graphemes(const QString& s)
{
    QStringList result;
    if (s.isEmpty())
        return result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        result.append(s.mid(start, end - start));
        start = end;
    }
    return result;
}

int graphemeCount(const QString& s)
{
    if (s.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString firstGraphemes(const QString& s, int count)
{
    if (count <= 0 || s.isEmpty())
        return s.left(0);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            break;
        end = next;
    }
    return s.left(end);
}

QString newUuid()
{
    // Written upper case straight into its text: an import makes a million of them, and the text form followed by
    // its upper-case copy was a third of the time of taking in a row.
    const QUuid uuid = QUuid::createUuid();
    uchar bytes[16];
    qToBigEndian(uuid.data1, bytes);
    qToBigEndian(uuid.data2, bytes + 4);
    qToBigEndian(uuid.data3, bytes + 6);
    std::copy(std::begin(uuid.data4), std::end(uuid.data4), bytes + 8);
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    QString out(36, Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(out.data());
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *p++ = u'-';
        *p++ = digits[bytes[i] >> 4];
        *p++ = digits[bytes[i] & 0xF];
    }
    return out;
}

} // namespace zv::text
