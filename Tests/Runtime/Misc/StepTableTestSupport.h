#pragma once

// Recording callbacks for the runtime's step tables (Runtime/Misc/SubsystemSteps.h): each writes
// its step's name from the test's own documented list into the object-model journal.

#include <utility>

#include "Tests/Runtime/BaseClasses/ObjectModelTestFixtures.h"

namespace StepTableTest
{
    template <const char* const* Names, int Step>
    void RecordNamedStep()
    {
        ObjectModelTest::Journal().push_back(Names[Step]);
    }

    // Registers RecordNamedStep into every slot 0 .. Count - 1 through register(Slot(i), callback).
    template <const char* const* Names, typename Slot, typename Register, int... Steps>
    void RegisterNamedRecorders(Register reg, std::integer_sequence<int, Steps...>)
    {
        (reg(Slot(Steps), &RecordNamedStep<Names, Steps>), ...);
    }
}
