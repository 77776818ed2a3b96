#include "Placeholders.h"

#include "core/Text.h"

#include <QTimeZone>

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <memory>

namespace zv::Placeholders {

namespace {

constexpr int maxFormatLength = 40;

icu::UnicodeString toIcu(const QString& s)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(s.utf16()), int32_t(s.size()));
}

QString fromIcu(const icu::UnicodeString& s)
{
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

icu::Locale icuLocale(const QString& id)
{
    return id.isEmpty() ? icu::Locale::getDefault() : icu::Locale(id.toUtf8().constData());
}

std::unique_ptr<icu::TimeZone> icuTimeZone(const QString& id)
{
    return std::unique_ptr<icu::TimeZone>(id.isEmpty() ? icu::TimeZone::createDefault()
                                                       : icu::TimeZone::createTimeZone(toIcu(id)));
}

UDate icuDate(Date date)
{
    return date.seconds * 1000.0;
}

QString formatStyled(icu::DateFormat::EStyle dateStyle, icu::DateFormat::EStyle timeStyle, const Context& c)
{
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle, icuLocale(c.userLocale)));
    if (!format)
        return {};
    format->adoptTimeZone(icuTimeZone(c.timeZone).release());
    icu::UnicodeString out;
    format->format(icuDate(c.date), out);
    return fromIcu(out);
}

// A pattern the formatter cannot read gives an empty text, as an unreadable custom format would.
QString formatPattern(const QString& pattern, const Context& c)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icuLocale(c.formatLocale);
    icu::SimpleDateFormat format(toIcu(pattern), locale, status);
    if (U_FAILURE(status))
        return {};
    std::unique_ptr<icu::TimeZone> zone = icuTimeZone(c.timeZone);
    auto calendar = std::make_unique<icu::GregorianCalendar>(*zone, locale, status);
    if (U_FAILURE(status))
        return {};
    format.adoptCalendar(calendar.release());
    format.adoptTimeZone(zone.release());
    icu::UnicodeString out;
    format.format(icuDate(c.date), out);
    return fromIcu(out);
}

} // namespace

std::optional<QString> value(const QString& token, const Context& context)
{
    if (token == QLatin1String("date"))
        return formatStyled(icu::DateFormat::kShort, icu::DateFormat::kNone, context);
    if (token == QLatin1String("time"))
        return formatStyled(icu::DateFormat::kNone, icu::DateFormat::kShort, context);
    if (token == QLatin1String("clipboard"))
        return context.clipboard.value_or(QString());
    if (token.startsWith(QLatin1String("date:")) || token.startsWith(QLatin1String("time:"))) {
        const QString format = token.mid(5);
        const int length = text::graphemeCount(format);
        if (length < 1 || length > maxFormatLength || format.contains(QLatin1Char('{')))
            return std::nullopt;
        return formatPattern(format, context);
    }
    return std::nullopt;
}

void appendLiteral(Literal range, std::vector<Piece>& pieces)
{
    if (range.start >= range.end)
        return;
    if (!pieces.empty()) {
        if (auto* last = std::get_if<Literal>(&pieces.back()); last && last->end == range.start) {
            last->end = range.end;
            return;
        }
    }
    pieces.push_back(range);
}

std::vector<Piece> tokenize(const QString& s, const Context& context)
{
    const std::vector<qsizetype> b = text::graphemeBoundaries(s);
    const size_t n = b.size() - 1; // clusters
    auto isCluster = [&](size_t i, QChar c) { return b[i + 1] - b[i] == 1 && s[b[i]] == c; };

    // The first closing brace at or after each cluster, so that a run of unmatched "{" stays linear.
    std::vector<size_t> nextClose(n + 1, n);
    for (size_t i = n; i-- > 0;)
        nextClose[i] = isCluster(i, QLatin1Char('}')) ? i : nextClose[i + 1];

    std::vector<Piece> pieces;
    size_t pos = 0;
    while (pos < n) {
        size_t open = pos;
        while (open < n && !isCluster(open, QLatin1Char('{')))
            ++open;
        if (open == n) {
            appendLiteral({b[pos], b[n]}, pieces);
            break;
        }
        appendLiteral({b[pos], b[open]}, pieces);
        const size_t close = nextClose[open + 1];
        if (close == n) {
            appendLiteral({b[open], b[n]}, pieces);
            break;
        }
        const QString token = s.mid(b[open] + 1, b[close] - b[open] - 1);
        if (auto v = value(token, context)) {
            pieces.push_back(Value {*v, b[open]});
            pos = close + 1;
        } else if (token == QLatin1String("cursor")) {
            pieces.push_back(Cursor {});
            pos = close + 1;
        } else {
            appendLiteral({b[open], b[open + 1]}, pieces);
            pos = open + 1;
        }
    }
    return pieces;
}

Expansion expand(const QString& templateText, const Context& context)
{
    QString out;
    std::optional<qsizetype> caret;
    for (const Piece& piece : tokenize(templateText, context)) {
        if (const auto* literal = std::get_if<Literal>(&piece))
            out += QStringView(templateText).mid(literal->start, literal->end - literal->start);
        else if (const auto* v = std::get_if<Value>(&piece))
            out += v->text;
        else if (!caret)
            caret = out.size();
    }
    const int offset = caret ? text::graphemeCount(out.mid(*caret)) : 0;
    return {out, offset};
}

QString locale(const QStringList& preferredLocalizations)
{
    const icu::Locale user = icuLocale(timeLocale());
    const QByteArray language =
        preferredLocalizations.isEmpty() ? QByteArray("en") : preferredLocalizations.first().toUtf8();
    const icu::Locale interface(language.constData());
    const icu::Locale mixed(interface.getLanguage(), user.getCountry(), user.getVariant());
    return QString::fromUtf8(mixed.getName());
}

QString timeLocale(const Environment& environment)
{
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QString value = environment(name);
        if (value.isEmpty())
            continue;
        if (value == QLatin1String("C") || value == QLatin1String("POSIX") || value.startsWith(QLatin1String("C.")))
            return QStringLiteral("en_US_POSIX");
        // language[_territory][.codeset][@modifier]: ICU wants the first part only.
        const auto end = std::find_if(value.begin(), value.end(), [](QChar c) { return c == u'.' || c == u'@'; });
        return value.left(end - value.begin());
    }
    return {};
}

QString timeLocale()
{
    return timeLocale([](const char* name) { return qEnvironmentVariable(name); });
}

QString currentTimeZone()
{
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

Context currentContext(Date now, std::optional<QString> clipboard)
{
    return Context {now, std::move(clipboard), locale(), currentTimeZone(), timeLocale()};
}

} // namespace zv::Placeholders
