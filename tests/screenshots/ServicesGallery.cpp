#include "Gallery.h"

#include "core/Clock.h"
#include "core/Defaults.h"
#include "core/QtScheduler.h"
#include "platform/HttpTransport.h"
#include "services/InstallCount.h"
#include "services/InstallCountSettingsSection.h"
#include "services/Review.h"
#include "services/ReviewSettingsSection.h"
#include "services/ReviewView.h"
#include "services/SelfUpdateProgress.h"
#include "services/SelfUpdateView.h"
#include "services/UpdateAlertDialog.h"
#include "services/UpdateSettingsSection.h"
#include "services/Updates.h"
#include "uikit/UXPage.h"
#include "uikit/UXWindow.h"

#include <QCoreApplication>
#include <QTimer>
#include <QVBoxLayout>

namespace zv::gallery {

namespace {

const QByteArray manifestJson = R"({"version":"0.2.0","build":2,"download":"https://lumeno.example/download",)"
                                R"("notes":"https://lumeno.example/whats-new"})";

UpdateManifest manifest(bool critical)
{
    UpdateManifest m = *UpdateManifest::decode(manifestJson);
    m.critical = critical;
    return m;
}

ServiceEnvironment environment()
{
    ServiceEnvironment e;
    e.siteRoot = QUrl(QStringLiteral("https://lumeno.example/"));
    e.appBuildNumber = [] { return qint64(1); };
    e.appShortVersion = [] { return QStringLiteral("0.1.0"); };
    e.openUrl = [](const QUrl&) {};
    return e;
}

// Answers every request at once, the manifest with a newer version and a review with "too many"; nothing leaves
// the computer.
class GalleryTransport final : public HttpTransport
{
public:
    RequestId send(HttpRequest request, std::function<void(HttpReply)> done) override
    {
        const HttpReply reply = request.url.path().endsWith(QLatin1String("reviews"))
            ? HttpReply {HttpReply::Error::None, 429, {}}
            : HttpReply {HttpReply::Error::None, 200, manifestJson};
        QTimer::singleShot(0, [done = std::move(done), reply] { done(reply); });
        return m_next++;
    }
    void cancel(RequestId) override { }

private:
    RequestId m_next = 1;
};

// Every alert is answered "Later" at once.
class LaterAlerts final : public UpdateAlerts
{
public:
    void show(const UpdateAlert&, std::function<void(UpdateAlert::Button)> answered) override
    {
        answered(UpdateAlert::Button::Later);
    }
};

// The models the pictures show, owned by the window they are drawn in and deleted after its views.
struct Models : QObject
{
    QtScheduler scheduler;
    SystemClock clock;
    Defaults defaults;
    GalleryTransport transport;
    LaterAlerts alerts;
    ServiceEnvironment env = environment();
    Updates updates {{transport, scheduler, clock, defaults, alerts}, {}, env};
    InstallCount::Deps countDeps {transport, scheduler, clock, defaults, nullptr};
    InstallCount count {countDeps, env, false};
    Review review {countDeps, env};
};

QWidget* own(QWidget* window, Models* models)
{
    models->setParent(window); // the last child: deleted after the views that read it
    return window;
}

QWidget* settingsPage(bool updateAvailable, bool counting)
{
    auto* models = new Models;
    models->count.setEnabled(counting);
    if (updateAvailable) {
        models->updates.check(false);
        QCoreApplication::processEvents();
    }
    auto* page = new UXPage;
    page->add(new UpdateSettingsSection(models->updates, models->env, [](const UpdateManifest&) {}));
    page->add(new InstallCountSettingsSection({models->count, models->scheduler}, {}, models->env));
    page->add(new ReviewSettingsSection(models->review, models->env, [] {}));
    page->column()->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    return own(page, models);
}

QWidget* reviewWindow(const std::function<void(Review&)>& arrange)
{
    auto* models = new Models;
    arrange(models->review);
    auto* window = new UXWindow;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ReviewView(models->review, models->env, [] {}));
    layout->addStretch(1);
    return own(window, models);
}

QWidget* progressPanel(SelfUpdateProgress::Phase phase)
{
    auto* window = new QWidget;
    auto* progress = new SelfUpdateProgress(window);
    progress->setPhase(phase);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SelfUpdateView(
        *progress, [] {}, [] {}));
    return window;
}

} // namespace

QWidget* makeUpdateAlert()
{
    return new UpdateAlertDialog(
        UpdateAlert::updateAvailable(manifest(false), QStringLiteral("0.1.0"), QStringLiteral("lumeno.example")));
}

QWidget* makeCriticalUpdateAlert()
{
    return new UpdateAlertDialog(
        UpdateAlert::updateAvailable(manifest(true), QStringLiteral("0.1.0"), QStringLiteral("lumeno.example")));
}

QWidget* makeUpToDateAlert()
{
    return new UpdateAlertDialog(UpdateAlert::upToDate(QStringLiteral("0.1.0")));
}

QWidget* makeCheckFailedAlert()
{
    return new UpdateAlertDialog(UpdateAlert::checkFailed(QStringLiteral("lumeno.example")));
}

QWidget* makeInstallFailedAlert()
{
    return new UpdateAlertDialog(UpdateAlert::installFailed(QStringLiteral("lumeno.example")));
}

QWidget* makeUpdateDownloading()
{
    return progressPanel({SelfUpdateProgress::Phase::Kind::Downloading, 0.4});
}

QWidget* makeUpdateWaitingToQuit()
{
    return progressPanel({SelfUpdateProgress::Phase::Kind::WaitingToQuit, std::nullopt});
}

QWidget* makeReviewForm()
{
    return reviewWindow([](Review& review) {
        review.setRating(4);
        review.setName(QStringLiteral("Alex M."));
        review.setText(QStringLiteral("Fast, and it stays out of the way."));
    });
}

QWidget* makeReviewRefused()
{
    return reviewWindow([](Review& review) {
        review.setRating(5);
        review.setName(QStringLiteral("Alex M."));
        review.setText(QStringLiteral("It saves me an hour every week."));
        review.send(QStringLiteral("0.1.0"), OsVersion {12, 4, 0}, std::nullopt);
        QCoreApplication::processEvents();
    });
}

QWidget* makeReviewSent()
{
    return reviewWindow([](Review& review) { review.setReviewSent(true); });
}

// The three groups as the General page places them, over models that live for the whole run.
Models& sharedModels()
{
    static auto* models = new Models;
    return *models;
}

QWidget* makeReviewGroup()
{
    Models& m = sharedModels();
    return new ReviewSettingsSection(m.review, m.env, [] {});
}

QWidget* makeUpdateGroup()
{
    Models& m = sharedModels();
    return new UpdateSettingsSection(m.updates, m.env, [](const UpdateManifest&) {});
}

QWidget* makeInstallCountGroup()
{
    Models& m = sharedModels();
    return new InstallCountSettingsSection({m.count, m.scheduler}, {}, m.env);
}

QWidget* makeServicesSettings()
{
    return settingsPage(false, true);
}

QWidget* makeServicesSettingsUpdateAvailable()
{
    return settingsPage(true, false);
}

} // namespace zv::gallery
