#include "Date.h"

#include <QHash>

#include <chrono>
#include <cmath>

namespace zv {

namespace {

namespace chrono = std::chrono;

// Days since 1970-01-01 of a valid proleptic Gregorian date, or nothing.
std::optional<qint64> daysFromCivil(int y, int m, int d)
{
    const chrono::year_month_day date {chrono::year(y), chrono::month(unsigned(m)), chrono::day(unsigned(d))};
    if (!date.ok())
        return std::nullopt;
    return qint64(chrono::sys_days(date).time_since_epoch().count());
}

struct CivilDate
{
    qint64 year;
    unsigned month;
    unsigned day;
};

// The calendar date of a day count of any size: the Gregorian calendar repeats every 400 years (146097 days),
// so the standard library's year range is needed for one such cycle only.
CivilDate civilFromDays(qint64 days)
{
    constexpr qint64 daysPer400Years = 146097;
    const qint64 cycles = days >= 0 ? days / daysPer400Years : -((-days - 1) / daysPer400Years) - 1;
    const chrono::year_month_day date {chrono::sys_days(chrono::days(days - cycles * daysPer400Years))};
    return {int(date.year()) + cycles * 400, unsigned(date.month()), unsigned(date.day())};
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
    return Date {std::floor(seconds)};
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
    const std::optional<qint64> days = daysFromCivil(year, month, day);
    if (!r.atEnd() || !days || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const double secs = double(*days) * 86400.0 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return Date {secs + fraction};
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
    const auto [y, m, d] = civilFromDays(days);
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
