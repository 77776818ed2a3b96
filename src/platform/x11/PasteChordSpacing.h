#pragma once

#include <QByteArrayView>
#include <QHash>

#include <functional>

namespace zv {

// Qt 6 offers every key press it reads from the server to the shortcuts at once, and delivers the presses
// themselves only after the whole lot read together; Qt WebEngine keeps the edit command it finds in the paste
// chord's offer ("Paste") for the next key press it hands to the page. A paste chord read together with the Delete
// presses before it thus pasted on a Delete, and again on its own press: the snippet went in twice, the Deletes
// cutting into the first copy; read together with its own Shift press, it pasted on that press and again on its
// own. So when other keys went out shortly before, the chord's key goes out to a Qt WebEngine window with XTEST's
// delay after its modifier: the server carries it out that much later, the application reads it apart from every
// press before it, and the posting process goes on at once. Other applications get the chord at once.
class PasteChordSpacing
{
public:
    // Milliseconds between the keys before and the chord's key: longer than a Qt WebEngine window, which runs the
    // browser's own work on its main thread, takes to deliver the keys it read; with keys typed in a burst before
    // the expansion, 30 and 60 ms were not always enough.
    static constexpr unsigned long Delay = 150;
    // Seconds after a key press within which the chord may still be read together with it.
    static constexpr double Window = 0.25;

    void pressPosted(double now) { m_lastPress = now; }

    // The XTEST delay for the chord's key press, the chord being posted at `now` to the process `frontProcess`
    // names (0: unknown), which is asked only when keys went out shortly before.
    unsigned long delayBeforeChord(double now, const std::function<qint64()>& frontProcess);

    // Whether a process whose /proc/PID/maps reads `maps` has Qt 6 WebEngine loaded.
    static bool mapsShowQtWebEngine(QByteArrayView maps);

private:
    bool runsQtWebEngine(qint64 pid);

    double m_lastPress = -1;
    QHash<qint64, bool> m_webEngine; // by process id: a process loads its libraries at its start
};

} // namespace zv
