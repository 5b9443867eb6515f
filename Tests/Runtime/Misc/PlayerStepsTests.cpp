/*
 * Checks the player step table: the names and order of its steps, which steps a pause and a resume
 * run, and what happens when a step has no owner. The fixture fills the slots with recorders that
 * write their step's name to a journal, so a test changes the pause state and compares the journal
 * with the names it expects. Slots, pause state and the build-settings manager outlive a test, so
 * TearDown puts them back.
 */
#include <iterator>

#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerSteps.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Tests/Runtime/Misc/StepTableTestSupport.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestFixtures.h"

using namespace ObjectModelTest;

namespace
{
    typedef std::vector<std::string> Lines;

    // The start-up, pause, quit and shutdown steps of the subsystems above the runtime, in the
    // order the engine runs them.
    const char* const kDocumentedPlayerSteps[] = {
        "create the temporary render-texture pool",
        "create the screen manager",
        "create the GUI manager",
        "create the global shader state",
        "load the default shader",
        "pause all audio",
        "resume all audio",
        "mark the cursor outside the screen and the screen inactive",
        "write the player preferences",
        "wait for the GPU to finish",
        "delete the cached text-mesh generators",
        "destroy the temporary render textures",
        "make the shaders forget the temporary render textures",
        "stop the screen-capture thread",
        "free the global shader state",
        "destroy the temporary render-texture pool",
        "destroy the GUI manager",
        "destroy the screen manager",
        "shut down the scripting runtime",
        "reset the touch table",
        "stop the orientation notifications",
    };


    class PlayerStepsTest : public ObjectModelFixture
    {
    protected:
        void SetUp() override
        {
            ObjectModelFixture::SetUp();
            // The integer sequence gives each recorder its index at compile time, so the recorder
            // in slot 5 writes entry 5, "pause all audio".
            StepTableTest::RegisterNamedRecorders<kDocumentedPlayerSteps, PlayerStep>(&RegisterPlayerStep,
                std::make_integer_sequence<int, kPlayerStepCount>());
            buildSettings = new BuildSettings(kMemManager);
            SetManagerInContext(ManagerContext::kBuildSettings, buildSettings);
        }
        void TearDown() override
        {
            // Left paused, the next test's first pause would be no change and run nothing.
            // Resuming comes before the slots are emptied, so the resume step still has its
            // recorder.
            SetPlayerPause(kPlayerRunning);
            // Unhooked before the delete, so that the context never points at a freed object.
            SetManagerInContext(ManagerContext::kBuildSettings, nullptr);
            delete buildSettings;
            // This program holds none of the owners.
            for (int step = 0; step < kPlayerStepCount; ++step)
                RegisterPlayerStep(PlayerStep(step), nullptr);
        }

        BuildSettings* buildSettings = nullptr;
    };
}

TEST_F(PlayerStepsTest, TheTableHoldsTheDocumentedStepsInTheirOrder)
{
    // Stops the test on a mismatch, because the loop below would otherwise index past the shorter
    // list.
    ASSERT_EQ(std::size(kDocumentedPlayerSteps), std::size_t(kPlayerStepCount));
    for (int step = 0; step < kPlayerStepCount; ++step)
        EXPECT_STREQ(GetPlayerStepName(step), kDocumentedPlayerSteps[step]) << "step " << step;
    EXPECT_EQ(GetPlayerStepName(kPlayerStepCount), nullptr);
    EXPECT_STREQ(GetPlayerHardwareReportName(), "post the hardware-statistics report");
}

TEST_F(PlayerStepsTest, PauseRunsTheAudioAndScreenStepsOnceAndResumeOnlyTheAudiosOwn)
{
    SetPlayerPause(kPlayerPaused);
    // A repeated pause is no change, so the journal still holds two entries.
    SetPlayerPause(kPlayerPaused);
    EXPECT_EQ((Lines{ "pause all audio", "mark the cursor outside the screen and the screen inactive" }), Journal());

    Journal().clear();
    SetPlayerPause(kPlayerRunning);
    EXPECT_EQ((Lines{ "resume all audio" }), Journal());
}

TEST_F(PlayerStepsTest, AnEmptySlotIsReportedOnceByNameAndNotRun)
{
    RegisterPlayerStep(kPlayerPauseAudio, nullptr);
    LogRecorder log;
    // The second round reaches the empty slot again; a count of 1 then proves the report is not
    // repeated.
    for (int round = 0; round < 2; ++round)
    {
        SetPlayerPause(kPlayerPaused);
        SetPlayerPause(kPlayerRunning);
    }
    EXPECT_EQ(log.CountContaining(
                  "The start-up and shutdown step \"pause all audio\" has no owner in this program; it is not run"),
        1);
    EXPECT_EQ(log.CountContaining("has no owner"), 1);
    // The empty slot does not stop the step after it: two rounds of two entries each.
    EXPECT_EQ((Lines{ "mark the cursor outside the screen and the screen inactive", "resume all audio",
                  "mark the cursor outside the screen and the screen inactive", "resume all audio" }),
        Journal());
}
