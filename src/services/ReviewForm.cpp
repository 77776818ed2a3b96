#include "ReviewForm.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <array>

namespace zv {

namespace {

constexpr std::array<const char*, 9> kKeys = {"install", "product", "platform", "version", "os",
                                              "rating",  "name",    "text",     "lang"};

} // namespace

QString ReviewForm::key(Field field)
{
    return QString::fromLatin1(kKeys[size_t(field)]);
}

std::optional<ReviewForm::Field> ReviewForm::field(const QString& key)
{
    for (size_t i = 0; i < kKeys.size(); ++i) {
        if (key == QLatin1String(kKeys[i]))
            return Field(i);
    }
    return std::nullopt;
}

QString ReviewForm::normalizedName(const QString& name)
{
    QString out;
    bool pendingSpace = false;
    for (const char32_t c : name.toUcs4()) {
        if (QChar::isSpace(c)) {
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace)
            out += u' ';
        pendingSpace = false;
        out += QString::fromUcs4(&c, 1);
    }
    return out;
}

QString ReviewForm::trimmedText(const QString& text)
{
    return text.trimmed();
}

qsizetype ReviewForm::scalarCount(const QString& text)
{
    return text.toUcs4().size();
}

bool ReviewForm::containsControlCharacters(const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return true;
    }
    return false;
}

bool ReviewForm::isValidName(const QString& name)
{
    const QString n = normalizedName(name);
    const qsizetype count = scalarCount(n);
    return count >= minName && count <= maxName && !containsControlCharacters(n);
}

bool ReviewForm::isValidText(const QString& text)
{
    const qsizetype count = scalarCount(trimmedText(text));
    return count >= minText && count <= maxText;
}

ReviewForm::Outcome ReviewForm::outcome(const std::optional<Reply>& reply)
{
    if (!reply)
        return {Outcome::Kind::Unreachable, std::nullopt};
    switch (reply->status) {
    case 200:
    case 201:
        return {Outcome::Kind::Sent, std::nullopt};
    case 409:
        return {Outcome::Kind::AlreadySent, std::nullopt};
    case 429:
        return {Outcome::Kind::TooMany, std::nullopt};
    case 400: {
        const QJsonValue named = QJsonDocument::fromJson(reply->data).object().value(QLatin1String("field"));
        return {Outcome::Kind::Invalid, named.isString() ? field(named.toString()) : std::nullopt};
    }
    default:
        return {Outcome::Kind::Unreachable, std::nullopt};
    }
}

std::optional<QString> ReviewForm::message(const std::optional<Outcome>& outcome, const QString& siteHost)
{
    if (!outcome)
        return std::nullopt;
    switch (outcome->kind) {
    case Outcome::Kind::Sent:
    case Outcome::Kind::AlreadySent:
        return std::nullopt;
    case Outcome::Kind::TooMany:
        return tr("Too many reviews were sent from this network. Please try again later; what you wrote stays here.");
    case Outcome::Kind::Unreachable:
        //: Review window, after sending failed; the value is the vendor's host name
        return tr("%1 could not be reached. Please try again later; what you wrote stays here.").arg(siteHost);
    case Outcome::Kind::Invalid:
        break;
    }
    if (outcome->field == Field::Rating)
        return tr("Choose 1 to 5 stars.");
    if (outcome->field == Field::Name)
        return tr("The name to show must be 2 to 60 characters, on one line.");
    if (outcome->field == Field::Text)
        return tr("The review must be 20 to 800 characters.");
    const QString key = outcome->field ? ReviewForm::key(*outcome->field) : QStringLiteral("?");
    //: Review window, after the site refused the review; the values are the site's host name and the refused field
    return tr("%1 did not accept the review (%2). Please try again later.").arg(siteHost, key);
}

} // namespace zv
