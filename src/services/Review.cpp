#include "Review.h"

#include "core/Defaults.h"
#include "core/JsonWriter.h"
#include "core/Text.h"

#include <QPointer>

namespace zv {

namespace {

const QString kReviewSent = QStringLiteral("reviewSent");

} // namespace

Review::Review(InstallCount::Deps deps, ServiceEnvironment environment, QObject* parent)
    : QObject(parent)
    , m_deps(deps)
    , m_env(std::move(environment))
{ }

Review::~Review()
{
    m_deps.transport.cancel(m_request);
}

void Review::setRating(int rating)
{
    if (m_rating != rating) {
        m_rating = rating;
        Q_EMIT ratingChanged();
    }
}

void Review::setName(const QString& name)
{
    if (m_name != name) {
        m_name = name;
        Q_EMIT nameChanged();
    }
}

void Review::setText(const QString& text)
{
    if (m_text != text) {
        m_text = text;
        Q_EMIT textChanged();
    }
}

void Review::setIsSending(bool sending)
{
    if (m_isSending != sending) {
        m_isSending = sending;
        Q_EMIT isSendingChanged();
    }
}

bool Review::reviewSent() const
{
    return m_deps.defaults.boolValue(kReviewSent).value_or(false);
}

void Review::setReviewSent(bool sent)
{
    m_deps.defaults.set(kReviewSent, sent);
    Q_EMIT reviewSentChanged();
}

std::optional<ReviewForm::Field> Review::invalidField() const
{
    if (m_rating < ReviewForm::minRating || m_rating > ReviewForm::maxRating)
        return ReviewForm::Field::Rating;
    if (!ReviewForm::isValidName(m_name))
        return ReviewForm::Field::Name;
    if (!ReviewForm::isValidText(m_text))
        return ReviewForm::Field::Text;
    return std::nullopt;
}

bool Review::canSend() const
{
    return !reviewSent() && !m_isSending && !invalidField();
}

QUrl Review::endpoint() const
{
    return m_env.siteAddress(QStringLiteral("api/v1/reviews"));
}

QUrl Review::helpURL() const
{
    QUrl url = m_env.supportPage ? m_env.supportPage() : m_env.siteAddress(QStringLiteral("support"));
    url.setFragment(QStringLiteral("reviews"));
    return url;
}

HttpRequest Review::request(const QString& version, const OsVersion& os, const std::optional<QString>& language) const
{
    const QString number = InstallCount(m_deps, m_env, false).installationID();
    JsonWriter json(JsonLayout::Compact);
    json.beginObject();
    json.key(u"install");
    json.string(number);
    if (language && !language->isEmpty() && text::graphemeCount(*language) <= 10) {
        json.key(u"lang");
        json.string(*language);
    }
    json.key(u"name");
    json.string(ReviewForm::normalizedName(m_name));
    json.key(u"os");
    json.string(text::firstGraphemes(os.text(), 40));
    json.key(u"platform");
    json.string(u"linux");
    json.key(u"product");
    json.string(InstallCount::product);
    json.key(u"rating");
    json.number(m_rating);
    json.key(u"text");
    json.string(ReviewForm::trimmedText(m_text));
    json.key(u"version");
    json.string(text::firstGraphemes(version, 20));
    json.endObject();

    HttpRequest r;
    r.method = QByteArrayLiteral("POST");
    r.url = endpoint();
    r.reloadIgnoringCache = true;
    r.timeout = requestTimeout;
    r.maxBytes = 64 * 1024;
    r.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")},
                 {QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")}};
    r.body = json.take();
    return r;
}

bool Review::send(const QString& version, const OsVersion& os, const std::optional<QString>& language,
                  std::function<void(ReviewForm::Outcome)> done)
{
    if (!canSend())
        return false;
    setIsSending(true);
    QPointer<Review> self(this);
    m_request = m_deps.transport.send(request(version, os, language), [self, done](HttpReply reply) {
        std::optional<ReviewForm::Reply> answer;
        if (reply.arrived())
            answer = ReviewForm::Reply {reply.status, reply.body};
        const ReviewForm::Outcome outcome = ReviewForm::outcome(answer);
        if (self) {
            self->m_request = 0;
            self->received(outcome);
        }
        if (done)
            done(outcome);
    });
    return true;
}

void Review::received(ReviewForm::Outcome outcome)
{
    if (m_outcome != outcome) {
        m_outcome = outcome;
        Q_EMIT outcomeChanged();
    }
    using Kind = ReviewForm::Outcome::Kind;
    if (outcome.kind == Kind::Sent || outcome.kind == Kind::AlreadySent) {
        setReviewSent(true);
        setRating(0);
        setName(QString());
        setText(QString());
    }
    setIsSending(false);
}

} // namespace zv
