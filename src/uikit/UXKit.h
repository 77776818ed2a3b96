#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace zv {

class Scheduler;

// What every kit widget shares with the application: the scheduler of its animations, how an address is opened,
// and the user's language for addresses that have localized forms.
class UXKit
{
public:
    // The switch animations run on this scheduler; the application hands in its own at start-up, tests a
    // manual one. Without one, a Qt-timer scheduler of the kit's own is used.
    static Scheduler& scheduler();
    static void setScheduler(Scheduler* scheduler);

    // Opens a web or mail address with the desktop's handler; other schemes are refused.
    static bool openWebAddress(const QUrl& url);
    // What the kit's links call: openWebAddress, or the opener set last. An address that nothing opened (no
    // browser or mail program is set up) is shown in an alert, with a button that copies it.
    static void openUrl(const QUrl& url);
    // Tests see the addresses instead of opening them, and answer whether they opened; an empty opener brings
    // back openWebAddress.
    static void setUrlOpener(std::function<bool(const QUrl&)> opener);
    // The alert of an address that nothing opened, shown without waiting for it.
    static void showUnopenedAddress(const QUrl& url);

    // The first of the user's preferred languages ("de-CH"), or empty when the system names none.
    static QString preferredLanguage();
};

} // namespace zv
