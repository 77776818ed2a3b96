#include "ServiceEnvironment.h"

#include <QStringList>
#include <QSysInfo>

namespace zv {

OsVersion OsVersion::running()
{
    const QStringList pieces = QSysInfo::productVersion().split(u'.');
    qint64 numbers[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < pieces.size(); ++i)
        numbers[i] = pieces[i].toLongLong();
    return OsVersion {numbers[0], numbers[1], numbers[2]};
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

} // namespace zv
