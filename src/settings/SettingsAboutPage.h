#pragma once

#include "uikit/UXAboutPage.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace zv {

// The application as the settings window presents it, in the sidebar's footer and on the About page.
struct AppIdentity
{
    QString siteHost;
    QUrl coffeePage;
    QString displayName;
    QString versionString;
    QString copyright;
    QPixmap icon;
    std::function<QPixmap(bool dark)> smallIcon;
};

// The About section: the application, the links to the vendor's pages and the privacy note. It is built again
// when its links change (a review was sent).
class SettingsAboutPage : public QWidget
{
    Q_DECLARE_TR_FUNCTIONS(SettingsAboutPage)

public:
    struct Ports
    {
        std::function<void()> showWelcome;
        std::function<void()> showReview;
        std::function<bool()> reviewSent;
        // Calls `changed` whenever the review state may have changed, for as long as `context` lives.
        std::function<void(QObject* context, std::function<void()> changed)> watchReviewSent;
        // Opens one of the vendor's pages ("zivadari/", "whats-new", "support", "privacy") in the user's language.
        std::function<void(const QString& page)> openVendorPage;
        std::function<void(const QUrl&)> openUrl;
    };

    SettingsAboutPage(AppIdentity app, Ports ports, QWidget* parent = nullptr);

    // What the page shows now: the links depend on whether a review was sent.
    static UXAboutContent content(const AppIdentity& app, const Ports& ports);
    // The title of the link to the tip page, here and in the sidebar's footer.
    static QString coffeeTitle();

private:
    void rebuild();

    AppIdentity m_app;
    Ports m_ports;
    QVBoxLayout* m_layout;
    QPointer<UXAboutPage> m_page;
};

} // namespace zv
