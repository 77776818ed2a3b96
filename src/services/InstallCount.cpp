#include "InstallCount.h"

#include "core/Defaults.h"
#include "core/JsonWriter.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QPointer>
#include <QTimeZone>
#include <QUuid>

namespace zv {

namespace {
const QString kCountInstallation = QStringLiteral("countInstallation");
const QString kCountedDay = QStringLiteral("installationCountedDay");
const QString kInstallationNumber = QStringLiteral("installationNumber");

// The same for every installation, so that one computer always yields the same number.
constexpr char kCountingPrefix[] = "lumeno-zivadari-count:1\n";
static_assert(sizeof kCountingPrefix - 1 == 24);

const QStringList kSiteLanguages = {QStringLiteral("de"), QStringLiteral("fr"),      QStringLiteral("es"),
                                    QStringLiteral("it"), QStringLiteral("pt-br"),   QStringLiteral("ja"),
                                    QStringLiteral("ko"), QStringLiteral("zh-hans"), QStringLiteral("zh-hant"),
                                    QStringLiteral("el")};
} // namespace

InstallCount::InstallCount(Deps deps, ServiceEnvironment environment, bool mayCount, QObject* parent)
    : QObject(parent)
    , m_deps(deps)
    , m_env(std::move(environment))
    , m_mayCount(mayCount)
{ }

InstallCount::~InstallCount()
{
    m_deps.scheduler.cancel(m_loopTimer);
    m_deps.transport.cancel(m_request);
}

bool InstallCount::isEnabled() const
{
    return m_deps.defaults.boolValue(kCountInstallation).value_or(true);
}

void InstallCount::setEnabled(bool on)
{
    m_deps.defaults.set(kCountInstallation, on);
    Q_EMIT isEnabledChanged();
}

QString InstallCount::installationID() const
{
    if (m_deps.machineId) {
        if (const auto id = m_deps.machineId->appSpecificId(); id && !id->trimmed().isEmpty())
            return hashedID(product, id->trimmed().toLower());
    }
    if (const auto stored = m_deps.defaults.textValue(kInstallationNumber); stored && isValidStoredID(*stored))
        return *stored;
    const QString fresh = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    m_deps.defaults.set(kInstallationNumber, fresh);
    return fresh;
}

void InstallCount::start()
{
    if (!m_mayCount)
        return;
    m_deps.scheduler.cancel(m_loopTimer);
    m_loopTimer = m_deps.scheduler.after(firstCountDelay, [this] { runLoopCycle(); });
}

void InstallCount::runLoopCycle()
{
    m_loopTimer = 0;
    QPointer<InstallCount> self(this);
    countIfDue(m_deps.clock.now(), [self] {
        if (self)
            self->m_loopTimer = self->m_deps.scheduler.after(retryInterval, [self] {
                if (self)
                    self->runLoopCycle();
            });
    });
}

void InstallCount::countIfDue(Date now, std::function<void()> done)
{
    auto finish = [done = std::move(done)] {
        if (done)
            done();
    };
    const QString day = dayString(now);
    if (!m_mayCount || !isEnabled() || m_deps.defaults.textValue(kCountedDay) == day) {
        finish();
        return;
    }
    QPointer<InstallCount> self(this);
    m_request = m_deps.transport.send(countRequest(), [self, day, finish](HttpReply reply) {
        if (self) {
            self->m_request = 0;
            // Any HTTP answer, whatever its status, means the site was reached.
            if (reply.arrived())
                self->m_deps.defaults.set(kCountedDay, day);
        }
        finish();
    });
}

QUrl InstallCount::endpoint() const
{
    return m_env.siteAddress(QStringLiteral("api/v1/installs"));
}

HttpRequest InstallCount::countRequest() const
{
    JsonWriter json(JsonLayout::Compact);
    json.beginObject();
    json.key(u"install");
    json.string(installationID());
    json.key(u"os");
    json.string(m_env.osVersion.text());
    json.key(u"platform");
    json.string(u"linux");
    json.key(u"product");
    json.string(product);
    json.key(u"version");
    json.string(m_env.shortVersion());
    json.endObject();

    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = endpoint();
    request.timeout = requestTimeout;
    request.maxBytes = 64 * 1024;
    request.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    request.body = json.take();
    return request;
}

QString InstallCount::dayString(Date date)
{
    const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(date.seconds * 1000)), QTimeZone::utc()).date();
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

QString InstallCount::hashedID(const QString& product, const QString& machineId)
{
    const QByteArray text = QByteArray(kCountingPrefix) + product.toUtf8() + '\n' + machineId.toUtf8();
    QByteArray bytes = QCryptographicHash::hash(text, QCryptographicHash::Sha256).left(16);
    bytes[6] = char((uchar(bytes[6]) & 0x0F) | 0x40);
    bytes[8] = char((uchar(bytes[8]) & 0x3F) | 0x80);
    const QString hex = QString::fromLatin1(bytes.toHex());
    return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-' +
        hex.mid(20, 12);
}

bool InstallCount::isValidStoredID(const QString& text)
{
    return text.size() == 36 && !QUuid::fromString(text).isNull() && text == text.toLower();
}

QString InstallCount::localePath(const std::optional<QString>& language)
{
    const QString code = language.value_or(QString()).replace(u'_', u'-').toLower();
    return kSiteLanguages.contains(code) ? code + u'/' : QString();
}

QUrl InstallCount::reviewURL(const QString& number, const std::optional<QString>& language) const
{
    QUrl url = m_env.siteAddress(localePath(language) + QStringLiteral("zivadari/review"));
    url.setFragment(QStringLiteral("install=") + number);
    return url;
}

QUrl InstallCount::ideasURL(const QString& number, const std::optional<QString>& language) const
{
    QUrl url = m_env.siteAddress(localePath(language) + QStringLiteral("ideas/new"));
    url.setQuery(QStringLiteral("app=") + product);
    url.setFragment(QStringLiteral("install=") + number);
    return url;
}

void InstallCount::openIdeasPage() const
{
    m_env.open(ideasURL(installationID(), m_env.language()));
}

} // namespace zv
