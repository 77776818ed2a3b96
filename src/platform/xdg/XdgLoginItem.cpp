#include "XdgLoginItem.h"

#include "DesktopEntry.h"

#include "core/Files.h"

#include <QDir>
#include <QFile>

namespace zv {

XdgLoginItem::XdgLoginItem(QString autostartFolder, QString executable)
    : m_folder(std::move(autostartFolder))
    , m_executable(std::move(executable))
{ }

QString XdgLoginItem::standardAutostartFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

QString XdgLoginItem::entryPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("lumeno-zivadari.desktop"));
}

QString XdgLoginItem::execValue(const QString& program)
{
    // Inside double quotes the Exec rules escape " ` $ \ with a backslash; "%" starts a field code and is
    // doubled; then the whole value is a desktop-file string, in which a backslash is written twice.
    QString quoted;
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    return quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
}

bool XdgLoginItem::isEnabled() const
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const DesktopEntry entry = DesktopEntry::parse(QString::fromUtf8(file.readAll()));
    // Desktops switch an entry off in place instead of deleting it.
    return !entry.boolean(QStringLiteral("Hidden"), false) &&
        entry.boolean(QStringLiteral("X-GNOME-Autostart-enabled"), true);
}

Result<void> XdgLoginItem::setEnabled(bool enabled)
{
    if (!enabled) {
        QFile file(entryPath());
        if (file.exists() && !file.remove())
            return Failure {QStringLiteral("The login item could not be removed: %1").arg(file.errorString())};
        return {};
    }
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Lumeno Zivadari\n"
                                         "Comment=Text expander\n"
                                         "Exec=%1\n"
                                         "Icon=lumeno-zivadari\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(execValue(m_executable));
    if (const Result<void> written = files::writeAtomically(entryPath(), entry.toUtf8()); !written)
        return Failure {QStringLiteral("The login item could not be saved: %1").arg(written.error())};
    return {};
}

} // namespace zv
