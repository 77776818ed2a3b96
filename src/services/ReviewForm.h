#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <optional>

namespace zv {

// The review form's fields, rules and the mapping of the site's replies.
struct ReviewForm
{
    Q_DECLARE_TR_FUNCTIONS(ReviewForm)

public:
    // The request body's keys, in this order.
    enum class Field { Install, Product, Platform, Version, Os, Rating, Name, Text, Lang };

    struct Outcome
    {
        enum class Kind { Invalid, Sent, AlreadySent, TooMany, Unreachable };
        Kind kind = Kind::Unreachable;
        std::optional<Field> field; // what an Invalid reply refused, when it said

        bool operator==(const Outcome&) const = default;
    };

    // What the site answered: its HTTP status and body.
    struct Reply
    {
        int status = 0;
        QByteArray data;
    };

    static QString key(Field field);
    // Exactly the nine keys, case-sensitive.
    static std::optional<Field> field(const QString& key);

    // Runs of white space (line breaks included) become one space; none at either end.
    static QString normalizedName(const QString& name);
    // White space and line breaks trimmed at both ends only.
    static QString trimmedText(const QString& text);
    // Counted in Unicode scalar values.
    static qsizetype scalarCount(const QString& text);

    static constexpr int minRating = 1, maxRating = 5;
    static constexpr int minName = 2, maxName = 60;
    static constexpr int minText = 20, maxText = 800;

    static bool isValidName(const QString& name);
    static bool isValidText(const QString& text);
    // Any scalar of the categories Cc or Cf (zero-width space and joiner included).
    static bool containsControlCharacters(const QString& text);

    // Nothing: no HTTP answer arrived.
    static Outcome outcome(const std::optional<Reply>& reply);
    static std::optional<QString> message(const std::optional<Outcome>& outcome, const QString& siteHost);
};

} // namespace zv
