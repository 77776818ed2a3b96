#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace zv {

// The running system's version, as the vendor's site receives it and as a manifest's minimum is compared with.
struct OsVersion
{
    qint64 major = 0;
    qint64 minor = 0;
    qint64 patch = 0;

    // The distribution's version (os-release VERSION_ID, such as 12 or 24.04.1), read as three numbers.
    static OsVersion running();
    // The running C library's version (such as 2.36): what a build linked on another system needs at least, and
    // numeric on every distribution, rolling ones included. Nothing when it cannot be read as numbers.
    static std::optional<OsVersion> runningCLibrary();
    // "2.36" as {2, 36, 0}: one to three pieces of digits only, else nothing.
    static std::optional<OsVersion> parse(const QString& text);
    // "major.minor", with ".patch" when the patch number is 1 or more.
    QString text() const;

    bool operator==(const OsVersion&) const = default;
};

// What the services need of the application shell, handed in by the composition root: the vendor's site, the
// application's own information and the browser.
struct ServiceEnvironment
{
    // The vendor's site: "https://<host>/" (the host is a setting).
    QUrl siteRoot;
    // The application's build number (0 when unknown) and short version (empty when unknown).
    std::function<qint64()> appBuildNumber;
    std::function<QString()> appShortVersion;
    // The first of the application's preferred localizations, such as "de" or "pt_BR"; nothing when none.
    std::function<std::optional<QString>()> preferredLanguage;
    // The support page of the vendor's site in the user's language (the web-page address builder's "support").
    std::function<QUrl()> supportPage;
    // Opens an address in the default browser or mail program.
    std::function<void(const QUrl&)> openUrl;
    OsVersion osVersion = OsVersion::running();
    // What a manifest's "minimum_os" is compared with.
    std::optional<OsVersion> libraryLevel = OsVersion::runningCLibrary();

    // The site's host name, as the texts that name the site show it.
    QString siteHost() const { return siteRoot.host(); }
    // `path` (without a leading "/") on the vendor's site.
    QUrl siteAddress(const QString& path) const;

    qint64 buildNumber() const { return appBuildNumber ? appBuildNumber() : 0; }
    QString shortVersion() const { return appShortVersion ? appShortVersion() : QString(); }
    std::optional<QString> language() const { return preferredLanguage ? preferredLanguage() : std::nullopt; }
    // Opens `url` only when it is an https or mailto address; anything else is ignored.
    void open(const QUrl& url) const;
};

// Addresses from the manifest or a server answer are opened only when they are https (or mailto).
bool isOpenableAddress(const QUrl& url);
// An https address on `siteHost` itself (no other host, no user name): what an unsigned answer of the site may
// send the user to.
bool isSiteAddress(const QUrl& url, const QString& siteHost);

} // namespace zv
