#pragma once

#include <QDBusConnection>
#include <QDBusError>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

class QDBusMessage;

namespace zv {

// One call of a desktop portal method that answers through a request object (org.freedesktop.portal.Request). The
// call carries a handle token, after which and the caller's unique bus name the portal names the request object;
// its Response is listened for there before the call goes out, since a quick portal answers before the call has
// returned, and on the path the call's reply names where an older portal chose its own. Only the portal's own
// connection is heard: the match rule names its service.
class PortalRequest final : public QObject
{
    Q_OBJECT
public:
    static inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");

    using Answer = std::function<void(uint response, const QVariantMap& results)>;
    using Failure = std::function<void(const QDBusError& error)>;
    // 0: done, 1: cancelled by the user, 2: ended another way.
    struct Response
    {
        uint code = 2;
        QVariantMap results;
    };

    // Calls `interface`'s `method` on the portal with `arguments`, then `options` with the handle token added, and
    // returns at once: `answer` gets the Response, or `failed` the error when the portal refuses the call. The
    // request ends itself after either; cancel() ends it before, and neither comes then.
    static PortalRequest* send(const QDBusConnection& bus, const QString& interface, const QString& method,
                               QVariantList arguments, QVariantMap options, Answer answer, Failure failed,
                               QObject* parent);
    // The same, waiting: for the call's reply at most `callTimeoutMs`, then for the Response for as long as the
    // portal stays on the bus (the user takes as long as they like). None when the portal refused the call, did
    // not take it in time or went away unanswered.
    static std::optional<Response> call(const QDBusConnection& bus, const QString& interface, const QString& method,
                                        QVariantList arguments, QVariantMap options, int callTimeoutMs);

    ~PortalRequest() override;
    void cancel();

    // A handle (a session's) that the portal documents as an object path but sends as a text; either is taken.
    static QString objectPath(const QVariant& value);

    // The request object's path the portal derives from this connection's unique name and a token.
    static QString requestPath(const QDBusConnection& bus, const QString& token);

private Q_SLOTS:
    void responded(const QDBusMessage& message);

private:
    PortalRequest(QDBusConnection bus, Answer answer, QObject* parent);
    // The method call with the token in its options, listening at the request's path.
    QDBusMessage prepare(const QString& interface, const QString& method, QVariantList arguments, QVariantMap options);
    void listen(const QString& at);
    // The reply's handle: listening moves there when the portal chose its own.
    void handleReplied(const QString& handle);

    QDBusConnection m_bus;
    Answer m_answer;
    QString m_path;
};

} // namespace zv
