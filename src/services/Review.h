#pragma once

#include "InstallCount.h"
#include "ReviewForm.h"
#include "ServiceEnvironment.h"

#include <QObject>

#include <functional>
#include <optional>

namespace zv {

// The review form's state: validated, posted once as JSON to the vendor's site, the reply turned into an
// outcome; a review that reached the site is remembered for good ("reviewSent").
class Review : public QObject
{
    Q_OBJECT
public:
    Review(InstallCount::Deps deps, ServiceEnvironment environment, QObject* parent = nullptr);
    ~Review() override;

    static constexpr double requestTimeout = 20;

    int rating() const { return m_rating; }
    QString name() const { return m_name; }
    QString text() const { return m_text; }
    bool isSending() const { return m_isSending; }
    std::optional<ReviewForm::Outcome> outcome() const { return m_outcome; }
    void setRating(int rating);
    void setName(const QString& name);
    void setText(const QString& text);

    // "reviewSent"; every assignment writes and notifies.
    bool reviewSent() const;
    void setReviewSent(bool sent);

    std::optional<ReviewForm::Field> invalidField() const;
    bool canSend() const;

    // Posts the form; false (and nothing happens) when it cannot be sent. `done` gets the outcome.
    bool send(const QString& version, const OsVersion& os, const std::optional<QString>& language,
              std::function<void(ReviewForm::Outcome)> done = {});

    QUrl endpoint() const;
    // The support page's "reviews" section.
    QUrl helpURL() const;
    // The request of a submission of the current form.
    HttpRequest request(const QString& version, const OsVersion& os, const std::optional<QString>& language) const;
    std::optional<QString> message() const { return ReviewForm::message(m_outcome, m_env.siteHost()); }

Q_SIGNALS:
    void ratingChanged();
    void nameChanged();
    void textChanged();
    void isSendingChanged();
    void outcomeChanged();
    void reviewSentChanged();

private:
    void received(ReviewForm::Outcome outcome);
    void setIsSending(bool sending);

    InstallCount::Deps m_deps;
    ServiceEnvironment m_env;
    int m_rating = 0;
    QString m_name;
    QString m_text;
    bool m_isSending = false;
    std::optional<ReviewForm::Outcome> m_outcome;
    HttpTransport::RequestId m_request = 0;
};

} // namespace zv
