// An Animator as the game's content carries it: written by the data-folder builder with no avatar
// and no controller, loaded by the engine started on the bundle (in a child process). It keeps its
// stored settings, builds nothing, sits in no list and logs nothing, through frames of the loop.

#include <gtest/gtest.h>
#include "TestPaths.h"
#include "Classes/ShellServices.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Runtime/Animator/Animator.h"
#include "Runtime/Animator/AnimatorManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Common/BundleLoadCheck.h"
#include "Tests/Common/ManagedCalls.h"
#include "Tests/Common/ChildProcess.h"
#include "Tests/Common/LogCapture.h"
#include "Tests/Runtime/Misc/Lifecycle/TestDataFolder.h"
#include "Tests/Runtime/Utilities/TemporaryFolder.h"

namespace
{
// The Animator's fields name neither an avatar nor a controller, so both instance IDs are expected
// to be 0 after loading.
const char* const kWalkerScene = R"({
  "managers": { "MonoManager": { "m_AssemblyNames": ["OrvelEngine.dll"] } },
  "levels": [ { "name": "Levels/Walk.level", "gameObjects": [
    { "path": "Walker", "components": [
        { "class": "Transform", "fields": { "m_LocalPosition": [1, 2, 3] } },
        { "class": "Animator", "fields": { "m_CullingMode": 0, "m_ApplyRootMotion": false, "m_AnimatePhysics": true } } ] }
  ] } ] })";

// Runs against the loaded bundle, first checking the stored settings and then the state after some
// frames. Failed checks do not leave the function, so each pointer needs its own early return
// before it is used.
void CheckWalker(std::vector<std::string>& problems)
{
    GameObject* walker = LifecycleTest::FindGameObject("Walker");
    Animator* animator = walker != nullptr ? walker->QueryComponent<Animator>() : nullptr;
    CHECK_THAT(animator != nullptr);
    if (animator == nullptr)
        return;
    CHECK_THAT(animator->GetCullingMode() == 0);
    CHECK_THAT(!animator->GetApplyRootMotion());
    CHECK_THAT(animator->GetAnimatePhysics());
    CHECK_THAT(animator->GetAvatarInstanceID() == 0 && animator->GetControllerInstanceID() == 0);
    CHECK_THAT(animator->IsVisible());
    CHECK_THAT(GetAnimatorManager() != nullptr);
    if (GetAnimatorManager() == nullptr)
        return;
    // Kept outside the block so that the capture covers just the five frames and has ended before
    // the checks that follow.
    std::vector<std::string> logged;
    {
        LogCapture log;
        for (int frame = 0; frame < 5; ++frame)
            PlayerLoop();
        logged = log.GetMessages();
    }
    // Checked after the frames, since the loop could have built the Animator or registered it; an
    // index of -1 goes with being in neither the frame list nor the fixed list.
    CHECK_THAT(!animator->IsBuilt());
    CHECK_THAT(animator->GetManagerIndex() == -1 && animator->GetPhysicsManagerIndex() == -1);
    CHECK_THAT(GetAnimatorManager()->GetFrameList().empty() && GetAnimatorManager()->GetFixedList().empty());
    CHECK_THAT(logged.empty());
    // Adds the text of each unexpected line, so a failure shows what was logged and not only that
    // something was.
    for (const std::string& line : logged)
        problems.push_back("logged: " + line);
}

TEST(AnimatorScene, BuilderWrittenAnimatorWithoutAssetsLoadsInertAndSilent)
{
    // In this style the child starts the test program afresh and runs this test from the top
    // again, instead of going on from a fork. The child therefore makes its own folder and builds
    // its own bundle before it reaches the exit check, so the steps before it must be repeatable.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TemporaryFolder folder;
    const std::string bundle = folder / "Bundle";
    const ChildRun run = RunChildProgram(ORVEL_DATA_BUILDER,
        { "--managed", ORVEL_ENGINE_MANAGED_DIR, folder.Write("walk.json", kWalkerScene), bundle });
    // Stops here if the builder failed, as there would be no usable bundle to load.
    ASSERT_EQ(run.status, 0) << run.errors;
    // The engine starts only in the child, which keeps its global state out of the other tests.
    // Exit code 0 is the verdict; the empty pattern accepts any error output.
    EXPECT_EXIT(StartLoadAndCheck(bundle, CheckWalker, &StartManagedRuntimeOver), ::testing::ExitedWithCode(0), "");
}
} // namespace
