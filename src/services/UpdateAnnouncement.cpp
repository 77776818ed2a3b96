#include "UpdateAnnouncement.h"

#include "core/Defaults.h"

namespace zv {

namespace {
const QString kAnnouncedBuild = QStringLiteral("announcedUpdateBuild");
const QString kCriticalBuild = QStringLiteral("criticalUpdateAlertBuild");
const QString kCriticalDate = QStringLiteral("criticalUpdateAlertDate");
} // namespace

UpdateAnnouncement UpdateAnnouncement::load(const Defaults& defaults)
{
    UpdateAnnouncement a;
    a.announcedBuild = defaults.integerValue(kAnnouncedBuild).value_or(0);
    if (const auto date = defaults.dateValue(kCriticalDate))
        a.criticalAlert = CriticalAlert {defaults.integerValue(kCriticalBuild).value_or(0), *date};
    return a;
}

void UpdateAnnouncement::save(Defaults& defaults) const
{
    defaults.set(kAnnouncedBuild, announcedBuild);
    if (criticalAlert) {
        defaults.set(kCriticalBuild, criticalAlert->build);
        defaults.set(kCriticalDate, criticalAlert->date);
    } else {
        defaults.remove(kCriticalBuild);
        defaults.remove(kCriticalDate);
    }
}

} // namespace zv
