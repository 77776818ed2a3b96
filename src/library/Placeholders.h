#pragma once

#include "core/Date.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace zv {

// The braces language of snippet texts: dates, times, the clipboard and the caret mark. Pure functions; the
// caller passes everything that depends on the moment and the machine.
namespace Placeholders {

// What an expansion depends on besides the template. Locales are ICU ids ("de_DE"), the time zone an IANA
// id ("Europe/Berlin"). `userLocale` styles "{date}" and "{time}"; empty means the user's current locale.
struct Context
{
    Date date;
    std::optional<QString> clipboard;
    QString formatLocale;
    QString timeZone;
    QString userLocale;
};

struct Literal
{
    qsizetype start = 0; // UTF-16 range of the template
    qsizetype end = 0;
    friend bool operator==(const Literal&, const Literal&) = default;
};

struct Value
{
    QString text;
    qsizetype tokenStart = 0; // position of the token's "{" in the template
    friend bool operator==(const Value&, const Value&) = default;
};

struct Cursor
{
    friend bool operator==(const Cursor&, const Cursor&) = default;
};

using Piece = std::variant<Literal, Value, Cursor>;

struct Expansion
{
    QString text;
    int cursorOffset = 0; // characters after the first "{cursor}"; 0 without one
    friend bool operator==(const Expansion&, const Expansion&) = default;
};

Expansion expand(const QString& templateText, const Context& context);

// The replacement of a token (the text between the braces), or nothing when it is no value placeholder.
std::optional<QString> value(const QString& token, const Context& context);

std::vector<Piece> tokenize(const QString& templateText, const Context& context);
void appendLiteral(Literal range, std::vector<Piece>& pieces);

// Locale for custom formats: the user's locale with the language of the application's interface
// (the first of `preferredLocalizations`, or "en").
QString locale(const QStringList& preferredLocalizations = {});

// The locale of dates and times as POSIX chooses it: the first of LC_ALL, LC_TIME and LANG that is set and not
// empty, as an ICU id ("en_GB.UTF-8" gives "en_GB"); empty when none is set. `environment` answers a variable's
// value, empty when unset.
using Environment = std::function<QString(const char* name)>;
QString timeLocale(const Environment& environment);
// The same for this process's environment.
QString timeLocale();
QString currentTimeZone();

// The context callers use at the moment of insertion.
Context currentContext(Date now, std::optional<QString> clipboard);

} // namespace Placeholders

} // namespace zv
