#include "XdgLoginItem.h"

#include "DesktopEntry.h"

#include "core/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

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

bool XdgLoginItem::isInBuildTree(const QString& program)
{
    return QFileInfo::exists(QFileInfo(program).absoluteDir().filePath(QStringLiteral("CMakeCache.txt")));
}

bool XdgLoginItem::startsBuildTree() const
{
    return isInBuildTree(m_executable);
}

Result<void> XdgLoginItem::followProgram()
{
    QFile file(entryPath());
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return Failure {QStringLiteral("The login item could not be read: %1").arg(file.errorString())};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    file.close();
    const QString exec = execValue(m_executable);
    bool inGroup = false;
    for (QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            inGroup = trimmed == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = trimmed.indexOf(u'=');
        if (!inGroup || equals <= 0 || trimmed.left(equals).trimmed() != QLatin1String("Exec"))
            continue;
        if (trimmed.sliced(equals + 1).trimmed() == exec)
            return {};
        // Only the program changes: the desktop's own switches and anything the user added stay.
        line = QStringLiteral("Exec=") + exec;
        if (const Result<void> written = files::writeAtomically(entryPath(), lines.join(u'\n').toUtf8()); !written)
            return Failure {QStringLiteral("The login item could not be saved: %1").arg(written.error())};
        return {};
    }
    return {};
}

} // namespace zv
