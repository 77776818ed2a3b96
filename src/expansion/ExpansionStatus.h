#pragma once

#include <QString>

namespace zv {

// Whether abbreviations expand now and, when not, why: the settings window shows it.
struct ExpansionStatus
{
    bool active = false;
    QString reason;

    bool operator==(const ExpansionStatus&) const = default;
};

// What the status is worked out from.
struct ExpansionFacts
{
    bool enabled = true; // the "Expand abbreviations while typing" switch
    bool paused = false;
    bool keyTapRunning = false; // the X11 path reads the keys
    bool waylandSession = false;
    bool inputMethodRunning = false; // the engine is registered on IBus
    bool inputMethodChosen = false; // and is the desktop's input source
    bool inputMethodListed = true; // IBus offers it (its component file is installed)
    bool inputMethodOnCompositor = false; // the engine is the compositor's own input method, IBus not running
    bool otherInputMethodHoldsSeat = false; // the compositor gives the keys to another input method
};

ExpansionStatus expansionStatus(const ExpansionFacts& facts);

} // namespace zv
