#pragma once

#include "EngineDoubles.h"
#include "core/Defaults.h"
#include "expansion/ExpansionPipeline.h"
#include "expansion/TextInserter.h"
#include "expansion/Typewriter.h"
#include "preferences/Preferences.h"
#include "support/FakeAccessibility.h"
#include "support/FakeKeyPoster.h"
#include "support/FakePasteboard.h"
#include "support/ManualScheduler.h"

namespace zv::test {

// The inserter, typewriter and pipeline wired to fakes the way the application wires the real parts. Timers run
// on the rig's own scheduler, or on one the test already drives (given to the constructor, it must outlive the
// rig). `ports` are the pipeline's calls into the windows.
struct EngineRig
{
    explicit EngineRig(ExpansionPipeline::Ports ports = {})
        : scheduler(ownScheduler)
        , pipelinePorts(std::move(ports))
    { }
    explicit EngineRig(ManualScheduler& sharedScheduler, ExpansionPipeline::Ports ports = {})
        : scheduler(sharedScheduler)
        , pipelinePorts(std::move(ports))
    { }
    // The inserter holds the user's keys with `keyboardHold`, which must outlive the rig.
    EngineRig(ManualScheduler& sharedScheduler, KeyboardHold& keyboardHold)
        : scheduler(sharedScheduler)
        , hold(&keyboardHold)
    { }

    ManualScheduler ownScheduler;
    ManualScheduler& scheduler;
    KeyboardHold* hold = nullptr;
    ExpansionPipeline::Ports pipelinePorts;
    FakePasteboard pasteboard;
    FakeKeyPoster poster;
    FakeAccessibility accessibility;
    Defaults defaults;
    Preferences preferences {defaults};
    TextInserter inserter {TextInserter::Deps {pasteboard, poster, scheduler, fakeExpansion(), hold}};
    Typewriter typewriter {Typewriter::Deps {poster, inserter, pasteboard, scheduler, fakeExpansion(), preferences}};
    ExpansionPipeline pipeline {ExpansionPipeline::Deps {inserter, typewriter, accessibility, pasteboard, scheduler,
                                                         fakeExpansion(), preferences},
                                pipelinePorts};
};

} // namespace zv::test
