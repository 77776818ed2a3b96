#pragma once

#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace zv {

// A point in time with sub-second resolution: seconds since 1970-01-01T00:00:00Z.
struct Date
{
    double seconds = 0;

    static Date fromSeconds(double s) { return Date {s}; }
    // Earlier than every real date; written as 0001-01-01T00:00:00Z and read back to the same instant.
    static Date distantPast() { return Date {-62135596800.0}; }

    Date wholeSeconds() const;
    Date plus(double s) const { return Date {seconds + s}; }

    // ISO 8601: date with dashes, "T", time with colons, fraction optional, "Z" or an offset (+02:00 or +0200).
    static std::optional<Date> fromIso(QStringView text);
    // Whole seconds, UTC, with "Z".
    QString toIso() const;

    friend bool operator==(const Date& a, const Date& b) { return a.seconds == b.seconds; }
    friend auto operator<=>(const Date& a, const Date& b) { return a.seconds <=> b.seconds; }
};

size_t qHash(const Date& d, size_t seed = 0);

} // namespace zv
