#pragma once

#include <QString>

namespace zv {

// The installed program file and what may be done to it: replaced by one atomic rename, from a private staging
// folder beside it, only where the user may write it and no package manager owns it. The program it replaces is
// kept as a hidden hard link until the new one has started.
class InstallLocation
{
public:
    // SharedFolder: others may write the program's folder, so they could plant what an update stages or removes.
    enum class Refusal { None, Missing, PackageManaged, NotWritable, SharedFolder };

    explicit InstallLocation(QString programPath);

    const QString& programPath() const { return m_program; }
    // Where the replaced program is kept: ".<name>.previous" beside it.
    QString previousPath() const;

    Refusal check() const;
    // Paths the system's package managers own (/usr outside /usr/local, /bin, /opt packages, snaps, ...).
    static bool isPackageManaged(const QString& canonicalPath);
    // Whether the program's Debian package lists the path in `dpkgInfoFolder` (dpkg's list of the files each
    // package installed): a package made for another prefix installs it anywhere.
    static bool isInstalledByPackage(const QString& canonicalPath,
                                     const QString& dpkgInfoFolder = QStringLiteral("/var/lib/dpkg/info"));

    // A fresh folder only this user can enter, beside the program; empty when none could be made.
    QString makeStagingFolder() const;
    // Removes `folder` with what it holds, only when it is a real folder of this user with mode 0700, as
    // makeStagingFolder makes them; no link is followed at any depth. False when anything stayed.
    static bool removeStagingFolder(const QString& folder);

    // Gives `staged` the program's permissions and moves it over the program, keeping the old one as
    // previousPath(). On failure the program is as it was.
    bool replace(const QString& staged);
    // Puts the kept program back (the new one could not be started).
    bool restorePrevious();
    // Called at every start: the kept program and the staging folders that an update stopped by a crash or a
    // quit left go. Only where updates may be made (check() is None), and only folders removeStagingFolder takes.
    void removeLeftovers() const;

private:
    QString stagingPrefix() const;

    QString m_program;
};

} // namespace zv
