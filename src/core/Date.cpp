#include "Date.h"

#include <QHash>

#include <cmath>

namespace zv {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

void civilFromDays(qint64 z, qint64& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = qint64(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool isLeap(qint64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned daysInMonth(qint64 y, unsigned m)
{
    static const unsigned days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

class Reader
{
public:
    explicit Reader(QStringView t)
        : m_text(t)
    { }
    bool digits(int count, int& out)
    {
        out = 0;
        for (int i = 0; i < count; ++i) {
            if (!peekDigit())
                return false;
            out = out * 10 + (m_text[m_pos++].unicode() - '0');
        }
        return true;
    }
    bool literal(char c)
    {
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char(c)) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool atEnd() const { return m_pos == m_text.size(); }
    bool peekDigit() const
    {
        return m_pos < m_text.size() && m_text[m_pos].unicode() >= '0' && m_text[m_pos].unicode() <= '9';
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace

Date Date::wholeSeconds() const
{
    return Date { std::floor(seconds) };
}

std::optional<Date> Date::fromIso(QStringView text)
{
    Reader r(text);
    int year, month, day, hour, minute, second;
    if (!r.digits(4, year) || !r.literal('-') || !r.digits(2, month) || !r.literal('-') || !r.digits(2, day) ||
        !r.literal('T') || !r.digits(2, hour) || !r.literal(':') || !r.digits(2, minute) || !r.literal(':') ||
        !r.digits(2, second))
        return std::nullopt;
    double fraction = 0;
    if (r.literal('.')) {
        if (!r.peekDigit())
            return std::nullopt;
        double scale = 0.1;
        int digit;
        while (r.peekDigit()) {
            r.digits(1, digit);
            fraction += digit * scale;
            scale /= 10;
        }
    }
    int offsetSeconds = 0;
    if (!r.literal('Z')) {
        int sign = 0;
        if (r.literal('+'))
            sign = 1;
        else if (r.literal('-'))
            sign = -1;
        else
            return std::nullopt;
        int oh, om;
        if (!r.digits(2, oh))
            return std::nullopt;
        r.literal(':');
        if (!r.digits(2, om) || oh > 23 || om > 59)
            return std::nullopt;
        offsetSeconds = sign * (oh * 3600 + om * 60);
    }
    if (!r.atEnd() || month < 1 || month > 12 || day < 1 || unsigned(day) > daysInMonth(year, unsigned(month)) ||
        hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const qint64 days = daysFromCivil(year, unsigned(month), unsigned(day));
    const double secs = double(days) * 86400.0 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return Date { secs + fraction };
}

QString Date::toIso() const
{
    const qint64 whole = qint64(std::floor(seconds));
    qint64 days = whole / 86400;
    qint64 rest = whole % 86400;
    if (rest < 0) {
        rest += 86400;
        days -= 1;
    }
    qint64 y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    // Written by hand: this runs for every date of every snippet on each save.
    char buf[32];
    char* p = buf;
    auto put = [&p](qint64 value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            p[i] = char('0' + value % 10);
            value /= 10;
        }
        p += width;
    };
    if (y < 0 || y > 9999)
        return QString::asprintf("%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(y), m, d,
                                 static_cast<long long>(rest / 3600), static_cast<long long>(rest % 3600 / 60),
                                 static_cast<long long>(rest % 60));
    put(y, 4);
    *p++ = '-';
    put(m, 2);
    *p++ = '-';
    put(d, 2);
    *p++ = 'T';
    put(rest / 3600, 2);
    *p++ = ':';
    put(rest % 3600 / 60, 2);
    *p++ = ':';
    put(rest % 60, 2);
    *p++ = 'Z';
    return QString::fromLatin1(buf, p - buf);
}

size_t qHash(const Date& d, size_t seed)
{
    return ::qHash(d.seconds == 0 ? 0.0 : d.seconds, seed);
}

} // namespace zv
