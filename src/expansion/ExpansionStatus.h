#pragma once

#include "platform/SessionRoute.h"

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
    RouteAnswer route; // how this session types
    bool keyTapRunning = false; // the key tap reads the keys
    bool inputMethodChosen = false; // the engine is the desktop's input source
    bool inputMethodListed = true; // IBus offers it (its component file is installed)
};

ExpansionStatus expansionStatus(const ExpansionFacts& facts);

} // namespace zv
