#include "ServiceEnvironment.h"

#include <QRegularExpression>
#include <QStringList>
#include <QSysInfo>

#include <gnu/libc-version.h>

namespace zv {

OsVersion OsVersion::running()
{
    const QStringList pieces = QSysInfo::productVersion().split(u'.');
    qint64 numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < pieces.size(); ++i)
        numbers[i] = pieces[i].toLongLong();
    return OsVersion {numbers[0], numbers[1], numbers[2]};
}

std::optional<OsVersion> OsVersion::runningCLibrary()
{
    return parse(QString::fromLatin1(::gnu_get_libc_version()));
}

std::optional<OsVersion> OsVersion::parse(const QString& text)
{
    static const QRegularExpression numbers(QStringLiteral("^([0-9]{1,9})(?:\\.([0-9]{1,9}))?(?:\\.([0-9]{1,9}))?$"));
    const QRegularExpressionMatch match = numbers.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return OsVersion {match.captured(1).toLongLong(), match.captured(2).toLongLong(), match.captured(3).toLongLong()};
}

QString OsVersion::text() const
{
    QString s = QString::number(major) + u'.' + QString::number(minor);
    if (patch > 0)
        s += u'.' + QString::number(patch);
    return s;
}

QUrl ServiceEnvironment::siteAddress(const QString& path) const
{
    QUrl base = siteRoot;
    if (!base.path().endsWith(u'/'))
        base.setPath(base.path() + u'/');
    return base.resolved(QUrl(path));
}

void ServiceEnvironment::open(const QUrl& url) const
{
    if (openUrl && isOpenableAddress(url))
        openUrl(url);
}

bool isOpenableAddress(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"mailto")
        return !url.path().isEmpty();
    return scheme == u"https" && !url.host().isEmpty() && url.userInfo().isEmpty();
}

bool isSiteAddress(const QUrl& url, const QString& siteHost)
{
    return url.scheme().toLower() == u"https" && isOpenableAddress(url) && !siteHost.isEmpty() &&
        url.host().compare(siteHost, Qt::CaseInsensitive) == 0;
}

} // namespace zv
