#include "Text.h"

#include <QHash>
#include <QTextBoundaryFinder>
#include <QUuid>

namespace zv::text {

namespace {
    bool isAscii(const QString& s)
    {
        for (QChar c : s) {
            if (c.unicode() >= 0x80)
                return false;
        }
        return true;
    }
}

QString nfc(const QString& s)
{
    // ASCII is already in every normal form; skipping it keeps comparisons of plain text cheap.
    return isAscii(s) ? s : s.normalized(QString::NormalizationForm_C);
}

bool equal(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    if (isAscii(a) && isAscii(b))
        return false;
    return nfc(a) == nfc(b);
}

size_t hash(const QString& s) { return qHash(nfc(s)); }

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

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

} // namespace zv::text
