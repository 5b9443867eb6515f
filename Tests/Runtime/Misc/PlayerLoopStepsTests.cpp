/*
 * Runs whole player-loop frames with a recorder in each step slot and a recording device, then
 * compares the journal with a frame order written out here by hand. The name table serves twice:
 * it is checked against the engine's own step names, and it supplies the text that the recorders
 * write. Set-up fills the step slots and the device, and tear-down empties them again, because
 * registrations are not tied to a test object. The later tests empty single slots and read the
 * log, where a missing owner is to be reported once for each time its slot is emptied.
 */
#include <algorithm>
#include <iterator>

#include "Runtime/Misc/PlayerLoopSteps.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Tests/Runtime/Misc/StepTableTestSupport.h"
#include "Tests/Runtime/Misc/PlayerLoopTestSupport.h"

using namespace ObjectModelTest;
using namespace PlayerLoopTest;

namespace
{
    typedef std::vector<std::string> Lines;

    // The frame's steps of the subsystems above the runtime, in the engine's frame order.
    const char* const kDocumentedPlayerLoopSteps[] = {
        "integrate the finished procedural textures",
        "update the web streams",
        "send the renderers' visibility changes",
        "advance the temporary render-texture pool",
        "drop the unused text-mesh generators",
        "run the audio's fixed update",
        "run the animators' first fixed pass",
        "animate the fixed-step list",
        "run the animators' second fixed pass",
        "dispatch the GUI's queued events",
        "send the mouse events to scripts",
        "update the navigation",
        "run the animators' first frame pass",
        "animate the frame list",
        "run the animators' second frame pass",
        "start the particle jobs",
        "run the audio's frame update",
        "update the particle emitters",
        "finish the particle jobs",
        "update the renderers' scene registration",
        "skin the skinned meshes",
        "deliver the queued messages",
        "render the cameras",
        "repaint the GUI",
        "clear the renderer scene's frame list",
        "apply the screen manager's requests",
        "deliver the plug-ins' script events",
        "release what managed finalisers gave up",
    };

    // Compared with the engine's names by position, so the order here has to follow the service
    // numbers.
    const char* const kDocumentedPlayerLoopServices[] = {
        "reach the graphics device",
        "reach the screen manager",
        "ask whether the GUI used the mouse",
        "hand the target frame rate to the shell",
    };


    // A device that presents immediately and stays usable, recording what the frame asks it to do.
    struct DeviceState
    {
        // Read through the device callback whenever the loop asks, so a test can lose the device
        // between two frames without registering another one.
        bool usable = true;
    };
    DeviceState gDevice;
    // The entries are matched to the members by position. Several have the same signature, so two
    // swapped entries would still compile and only the journal would show it. The lambdas capture
    // nothing and reach their state through globals.
    const PlayerLoopDevice kRecordingDevice = {
        [] { return true; },
        [] { return true; },
        [] { return false; },
        [] { return gDevice.usable; },
        [] { Journal().push_back("device begins the frame"); },
        [] { Journal().push_back("device ends the frame"); },
        [] { Journal().push_back("device presents"); },
        [] {},
        [] { Journal().push_back("device recovers"); },
    };

    // Written only by the handler that the last test registers, so an unchanged value shows that
    // the handler was not called.
    int gLastFrameRate = 0;

    class PlayerLoopStepsTest : public FrameFixture
    {
    protected:
        void SetUp() override
        {
            // The integer sequence makes one recorder per slot, and the recorder of slot i writes
            // name i of the table. A journal line therefore tells which slot ran.
            StepTableTest::RegisterNamedRecorders<kDocumentedPlayerLoopSteps, PlayerLoopSlot>(&RegisterPlayerLoopStep,
                std::make_integer_sequence<int, kPlayerLoopStepCount>());
            RegisterPlayerLoopDevice(&kRecordingDevice);
            gDevice = DeviceState();
            FrameFixture::SetUp();
            buildSettings = new BuildSettings(kMemManager);
            // The frame leaves out the mouse-event step when this is false, so it is switched on
            // for the tests that expect the full table.
            buildSettings->usesOnMouseEvents = true;
            SetManagerInContext(ManagerContext::kBuildSettings, buildSettings);
        }
        void TearDown() override
        {
            // Taken out of the context before it is deleted, so that the context does not keep a
            // dangling pointer during the base class's tear-down.
            SetManagerInContext(ManagerContext::kBuildSettings, nullptr);
            delete buildSettings;
            FrameFixture::TearDown();
            // This program holds none of the owners.
            for (int step = 0; step < kPlayerLoopStepCount; ++step)
                RegisterPlayerLoopStep(PlayerLoopSlot(step), nullptr);
            RegisterPlayerLoopDevice(nullptr);
            RegisterPlayerLoopGUIUsedMouse(nullptr);
            RegisterPlayerLoopFrameRateHandler(nullptr);
        }

        // The documented steps from first to last, the fixed-step ones (with physics' hooks between
        // them) repeated per fixed step.
        static Lines ExpectedFrame(int fixedSteps, bool mouseEvents, bool usable)
        {
            // Steps 0 to 4 run once, before the fixed-step loop. With two fixed steps, mouse
            // events and a usable device the whole list has 39 lines: 5 here, 11 from the loop, 1
            // for the interpolation, 19 later steps and 3 from the device.
            Lines lines(std::begin(kDocumentedPlayerLoopSteps), std::begin(kDocumentedPlayerLoopSteps) + 5);
            for (int step = 0; step < fixedSteps; ++step)
            {
                // Comes once before the first fixed step, and not at all in a frame without one.
                if (step == 0)
                    lines.push_back("begin fixed steps");
                // Physics runs between the fixed-step animation and the animators' second pass, so
                // each fixed step adds five lines.
                lines.insert(lines.end(), { kDocumentedPlayerLoopSteps[5], kDocumentedPlayerLoopSteps[6],
                    kDocumentedPlayerLoopSteps[7], "physics step", kDocumentedPlayerLoopSteps[8] });
            }
            // Expected in every frame, even when no fixed step ran.
            lines.push_back("interpolate");
            for (int step = 9; step < kPlayerLoopStepCount; ++step)
            {
                // Held as a std::string so that the comparisons below compare text and not
                // pointers.
                const std::string name = kDocumentedPlayerLoopSteps[step];
                // An unusable device drops the three steps that draw or prepare drawing; the
                // simulation steps around them stay.
                if ((name == "send the mouse events to scripts" && !mouseEvents) ||
                    (!usable && (name == "skin the skinned meshes" || name == "render the cameras" ||
                                    name == "repaint the GUI")))
                    continue;
                // Reached only with a usable device, since the test above has already skipped this
                // step otherwise.
                if (name == "render the cameras")
                    lines.push_back("device begins the frame");
                // The frame is ended and presented before this step. Without a usable device the
                // camera step did not begin the frame, so the begin comes here, followed by the
                // recovery; that case has four device lines instead of three.
                if (name == "clear the renderer scene's frame list")
                {
                    if (!usable)
                        lines.insert(lines.end(), { "device begins the frame", "device recovers" });
                    lines.insert(lines.end(), { "device ends the frame", "device presents" });
                }
                lines.push_back(name);
            }
            return lines;
        }

        // Owned by the fixture: made in SetUp, lent to the manager context and deleted in
        // TearDown.
        BuildSettings* buildSettings = nullptr;
    };
}

TEST_F(PlayerLoopStepsTest, TheTablesHoldTheDocumentedStepsInFrameOrder)
{
    // An assertion that stops the test, because the loop below would read past the end of the
    // array if it were shorter than the engine's table.
    ASSERT_EQ(std::size(kDocumentedPlayerLoopSteps), std::size_t(kPlayerLoopStepCount));
    for (int step = 0; step < kPlayerLoopStepCount; ++step)
        EXPECT_STREQ(GetPlayerLoopStepName(step), kDocumentedPlayerLoopSteps[step]) << "step " << step;
    // One past the last step and a negative number are both out of range and give null.
    EXPECT_EQ(GetPlayerLoopStepName(kPlayerLoopStepCount), nullptr);
    EXPECT_EQ(GetPlayerLoopStepName(-1), nullptr);

    ASSERT_EQ(std::size(kDocumentedPlayerLoopServices), std::size_t(kPlayerLoopServiceCount));
    for (int service = 0; service < kPlayerLoopServiceCount; ++service)
        EXPECT_STREQ(GetPlayerLoopServiceName(service), kDocumentedPlayerLoopServices[service]);
    EXPECT_EQ(GetPlayerLoopServiceName(kPlayerLoopServiceCount), nullptr);
}

TEST_F(PlayerLoopStepsTest, AFrameRunsEveryRegisteredStepInTableOrderAroundTheRuntimesOwn)
{
    struct Case
    {
        const char* name;
        double seconds;
        int fixedSteps;
        bool mouseEvents;
        bool usable;
    };
    const Case cases[] = {
        { "two fixed steps", 0.045, 2, true, true },
        { "no fixed step", 0.005, 0, true, true },
        { "no mouse events", 0.045, 2, false, true },
        { "device lost", 0.045, 2, true, false },
    };
    for (const Case& c : cases)
    {
        buildSettings->usesOnMouseEvents = c.mouseEvents;
        gDevice.usable = c.usable;
        // From a fresh clock, as the fixture starts: 0.045 s is 2.25 fixed steps of 0.02 s.
        time->ResetTime();
        // These two zero-length frames come before the measured one; their lines are cleared so
        // that they do not show up in the comparison.
        Frame(0.0);
        Frame(0.0);
        Journal().clear();
        Frame(c.seconds);
        EXPECT_EQ(ExpectedFrame(c.fixedSteps, c.mouseEvents, c.usable), Journal()) << c.name;
    }
}

TEST_F(PlayerLoopStepsTest, AnEmptySlotIsReportedOnceByNameAndTheOtherStepsStillRun)
{
    RegisterPlayerLoopStep(kPlayerLoopUpdateNavigation, nullptr);
    LogRecorder log;
    Frame(0.005);
    Frame(0.005);

    EXPECT_EQ(log.CountContaining("The frame step \"update the navigation\" has no owner in this program; it is not run"), 1);
    // Counting without the step's name shows that nothing else was reported as ownerless in these
    // two frames.
    EXPECT_EQ(log.CountContaining("has no owner"), 1);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "update the navigation"), 0);
    // An earlier step of the same frame ran both times, so the empty slot did not cut the frame
    // short.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "dispatch the GUI's queued events"), 2);

    // Filling the slot again runs it, and emptying it once more reports it once more.
    RegisterPlayerLoopStep(kPlayerLoopUpdateNavigation,
        &StepTableTest::RecordNamedStep<kDocumentedPlayerLoopSteps, kPlayerLoopUpdateNavigation>);
    // Dropped so that the count of 1 below comes from the next frame alone.
    Journal().clear();
    Frame(0.005);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "update the navigation"), 1);
    RegisterPlayerLoopStep(kPlayerLoopUpdateNavigation, nullptr);
    Frame(0.005);
    // The recorder has kept the whole test's log, so 2 is the total: one report for each emptying.
    EXPECT_EQ(log.CountContaining("\"update the navigation\" has no owner"), 2);
}

TEST_F(PlayerLoopStepsTest, WithoutADeviceTheFrameSimulatesButRendersNothingAndSaysSoOnce)
{
    RegisterPlayerLoopDevice(nullptr);
    LogRecorder log;
    Frame(0.005);
    Frame(0.005);
    EXPECT_EQ(log.CountContaining("The frame step \"reach the graphics device\" has no owner in this program"), 1);
    // The recorders for these steps are still registered, so a count of 0 means that the loop
    // itself held them back.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "render the cameras"), 0);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "skin the skinned meshes"), 0);
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "update the navigation"), 2);
    // The last step of the table ran twice, so both frames went through to their end.
    EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "release what managed finalisers gave up"), 2);
}

TEST_F(PlayerLoopStepsTest, TheGUIsMouseAnswerAndTheShellsFrameRateGoThroughTheirSlots)
{
    RegisterPlayerLoopGUIUsedMouse([] { return true; });
    EXPECT_TRUE(PlayerLoopGUIUsedMouse());
    RegisterPlayerLoopGUIUsedMouse([] { return false; });
    EXPECT_FALSE(PlayerLoopGUIUsedMouse());

    RegisterPlayerLoopFrameRateHandler([](int fps) { gLastFrameRate = fps; });
    SetTargetFrameRate(24);
    EXPECT_EQ(gLastFrameRate, 24);
    EXPECT_EQ(GetTargetFrameRate(), 24);

    LogRecorder log;
    RegisterPlayerLoopGUIUsedMouse(nullptr);
    RegisterPlayerLoopFrameRateHandler(nullptr);
    // With no owner the answer falls back to false. It is asked twice to show that only the first
    // call is reported.
    EXPECT_FALSE(PlayerLoopGUIUsedMouse());
    EXPECT_FALSE(PlayerLoopGUIUsedMouse());
    SetTargetFrameRate(60);
    SetTargetFrameRate(30);
    // The target rate is kept apart from the handler: the getter returns 30 although nobody
    // received it, and the old handler's value stays at 24.
    EXPECT_EQ(GetTargetFrameRate(), 30);
    EXPECT_EQ(gLastFrameRate, 24);
    EXPECT_EQ(log.CountContaining("\"ask whether the GUI used the mouse\" has no owner"), 1);
    EXPECT_EQ(log.CountContaining("\"hand the target frame rate to the shell\" has no owner"), 1);
    // The rate is not part of what TearDown resets, so it is set here to keep 30 from reaching
    // later tests.
    SetTargetFrameRate(-1);
}
