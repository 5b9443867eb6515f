/*
 * Checks what a level change does to managers and to the steps of other subsystems.
 * LevelManagerTest starts a test with empty manager slots and captured console text, so a test
 * sees just what LoadLevelManagers and UnloadLevelObjects put into or take out of the slots.
 * LevelChangeStepsTest builds on it and fills the step and generator slots with recorders, which
 * write to one shared journal when IntegrateLevelReplace calls them. The tests then compare that
 * journal with a list kept here. Slots, step tables, console text and journal are global state, so
 * SetUp and TearDown have to reset them around a test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <initializer_list>
#include <iterator>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestFixtures.h"

namespace
{
    using namespace ObjectModelTest;

    // The expected values follow next = previous * 0x6C078965 + 1, cut to 32 bits, with the seed
    // itself as word 0. From seed 1, word 1 is 1 * 0x6C078965 + 1 = 0x6C078966. The level change
    // tests compute their expected seeds with the same function, so these fixed numbers are what
    // ties them to known values.
    TEST(RandomSeedWords, FollowTheRecurrenceModulo32Bits)
    {
        std::uint32_t words[4];
        ComputeRandomSeedWords(1, words);
        EXPECT_EQ(words[0], 1u);
        EXPECT_EQ(words[1], 0x6C078966u);
        EXPECT_EQ(words[2], 0x714ACB3Fu);
        EXPECT_EQ(words[3], 0xDBFFE6DCu);
        // Seed 0 is seed 1 one step earlier.
        ComputeRandomSeedWords(0, words);
        // 0 * 0x6C078965 + 1 = 1, so the words of seed 1 follow from here, shifted by one
        // position.
        EXPECT_EQ(words[1], 1u);
        EXPECT_EQ(words[2], 0x6C078966u);
        EXPECT_EQ(words[3], 0x714ACB3Fu);
    }

    // A level manager standing for the scene's render settings.
    class TestLevelManager : public LevelGameManager
    {
    public:
        explicit TestLevelManager(MemLabelId label) : LevelGameManager(label) {}
        // Reports the class ID of the render settings, so that code choosing managers by class ID
        // takes this object for them.
        int GetClassID() const override { return ClassID(RenderSettings); }
    };

    // The text is a function-local static that grows over a whole test; SetUp clears it, so a test
    // can check what the console output begins with.
    std::string& Console()
    {
        static std::string text;
        return text;
    }
    // Ignores the first argument and appends the formatted text. vsnprintf cuts a message to 1023
    // characters plus the terminator, so a longer one is shortened instead of overrunning the
    // buffer.
    void CaptureConsole(int, const char* format, va_list args)
    {
        char buffer[1024];
        std::vsnprintf(buffer, sizeof(buffer), format, args);
        Console() += buffer;
    }

    // Empties the manager slots for the test and puts the previous managers back afterwards;
    // every manager a test leaves in a slot is destroyed.
    class LevelManagerTest : public ObjectModelFixture
    {
    protected:
        // Must run before a test makes managers: it remembers the current occupant of a slot and
        // then empties the slot, so that loading has to fill it from what the test made or produce
        // something new.
        void SetUp() override
        {
            ObjectModelFixture::SetUp();
            for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            {
                saved[slot] = GetManagerFromContext(slot);
                SetManagerInContext(slot, nullptr);
            }
            Console().clear();
            SetConsoleCallback(&CaptureConsole);
        }
        void TearDown() override
        {
            SetConsoleCallback(nullptr);
            for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            {
                // The slot is emptied before its manager is destroyed, so no slot points to an
                // object that is being torn down.
                Object* manager = GetManagerFromContext(slot);
                SetManagerInContext(slot, nullptr);
                if (manager != nullptr)
                    DestroySingleObject(manager);
            }
            for (Object* extra : extras)
                if (Object::IDToPointer(extra->GetInstanceID()) == extra)
                    DestroySingleObject(extra);
            for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
                SetManagerInContext(slot, saved[slot]);
        }
        // Managers that were installed before the test. They are put back in TearDown and not
        // destroyed by it.
        Object* saved[ManagerContext::kManagerCount] = {};
        // Objects a test made that may not sit in a slot when it ends, so the slot loop alone
        // would not reach them.
        std::vector<Object*> extras;
    };

    TEST_F(LevelManagerTest, LoadLevelManagersUsesTheFirstOfDuplicatesAndProducesTheMissing)
    {
        TimeManager* first = ProduceObject<TimeManager>(kMemManager);
        TimeManager* second = ProduceObject<TimeManager>(kMemManager);
        extras = { first, second };
        LogRecorder log;
        AwakeQueue queue;
        LoadLevelManagers(queue);

        EXPECT_EQ(log.CountContaining("Multiple managers are loaded of type: TimeManager"), 1);
        // "First" means the lower address, not the one created first: which of the two wins
        // depends on where the allocator placed them.
        EXPECT_EQ(GetManagerFromContext(ManagerContext::kTimeManager), first < second ? first : second);
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        {
            // A negative class ID marks a slot without a class. It must not be looked up, and such
            // a slot is expected to stay empty.
            const int classID = GetManagerContext().m_ManagerClassIDs[slot];
            const ClassRecord* record = classID >= 0 ? ClassIDToClassRecord(classID) : nullptr;
            // Loading can fill a slot just when the class has a factory, so a class that is
            // registered without one leaves its slot null and is no failure.
            const bool hasCode = record != nullptr && record->factory != nullptr;
            Object* manager = GetManagerFromContext(slot);
            EXPECT_EQ(manager != nullptr, hasCode) << "slot " << slot;
            if (manager != nullptr)
            {
                EXPECT_EQ(manager->GetClassID(), classID) << "slot " << slot;
            }
        }
    }

    // The managers are sorted by address because the order in which they are found is not part of
    // what is tested; two results can then be compared with a plain vector equality.
    std::vector<GameManager*> LiveManagers()
    {
        std::vector<GameManager*> live;
        GameManager::FindLiveManagers(live);
        std::sort(live.begin(), live.end());
        return live;
    }
    // Takes its list by value, so the caller's list stays as it was, and sorts again to match
    // LiveManagers. Duplicates are kept on purpose: a manager found twice makes the two lists
    // differ in length.
    std::vector<GameManager*> With(std::vector<GameManager*> managers, std::initializer_list<GameManager*> added)
    {
        managers.insert(managers.end(), added.begin(), added.end());
        std::sort(managers.begin(), managers.end());
        return managers;
    }

    TEST_F(LevelManagerTest, TheLiveManagersAreTheRegisteredOnesEachOnceUntilDestroyed)
    {
        // The baseline of managers that exist already. The checks below compare against it plus
        // the test's own, so they do not depend on how many there were.
        const std::vector<GameManager*> before = LiveManagers();
        TimeManager* first = ProduceObject<TimeManager>(kMemManager);
        TimeManager* second = ProduceObject<TimeManager>(kMemManager);
        GameObject* plain = MakeGameObject("not a manager");
        // Made the way the loading thread makes what it reads: with an ID, outside the map.
        Object* read = Object::Produce(ClassID(TimeManager), 2000000001, kMemManager, kCreateObjectFromNonMainThread);
        ASSERT_NE(read, nullptr);
        extras = { second, plain, read };
        // The plain game object is left out because it is no manager, and the read object because
        // its ID is not registered yet.
        EXPECT_EQ(LiveManagers(), With(before, { first, second }));

        DestroySingleObject(first);
        EXPECT_EQ(LiveManagers(), With(before, { second }));

        // Managers made after a destruction (the allocator hands its block out again) are each
        // found once, beside those that were there.
        std::vector<GameManager*> expected = With(before, { second });
        for (int i = 0; i < 4; ++i)
        {
            TimeManager* again = ProduceObject<TimeManager>(kMemManager);
            extras.push_back(again);
            expected = With(expected, { again });
        }
        EXPECT_EQ(LiveManagers(), expected);

        // Registering the queue's IDs is the step that makes the read object findable; until then
        // it was alive but absent from the result.
        AwakeQueue queue;
        queue.Add(*read);
        queue.RegisterObjectInstanceIDs();
        EXPECT_EQ(LiveManagers(), With(expected, { static_cast<GameManager*>(read) }));
    }

    TEST_F(LevelManagerTest, LoadLevelManagersInstallsTheLiveManagersAndReplacesOnesDestroyedOrUnloaded)
    {
        TimeManager* time = ProduceObject<TimeManager>(kMemManager);
        TestLevelManager* render = NewObjectWithLabel<TestLevelManager>(kMemManager);
        AllocateAndRegisterInstanceID(render);
        // The ID is kept because the address cannot prove replacement: a new TimeManager may be
        // given the memory of the destroyed one.
        const SInt32 timeID = time->GetInstanceID();
        AwakeQueue queue;
        LoadLevelManagers(queue);
        ASSERT_EQ(GetManagerFromContext(ManagerContext::kTimeManager), time);
        const std::vector<GameManager*> loaded = LiveManagers();
        EXPECT_EQ(std::count(loaded.begin(), loaded.end(), render), 1);

        // The level goes with its manager (its class has no code here, so the test puts it in
        // its slot); the global manager is then destroyed.
        SetManagerInContext(ManagerContext::kRenderSettings, render);
        UnloadLevelObjects();
        const std::vector<GameManager*> unloaded = LiveManagers();
        // Removing an element keeps the rest in sorted order, so this list can be compared with a
        // fresh LiveManagers result without sorting again.
        std::vector<GameManager*> kept = loaded;
        kept.erase(std::remove(kept.begin(), kept.end(), render), kept.end());
        EXPECT_EQ(unloaded, kept) << "every manager but the level's stays";
        DestroySingleObject(time);

        LogRecorder log;
        LoadLevelManagers(queue);
        // Managers from the first load are still alive and in their slots. Meeting them again in a
        // second load must not count as a duplicate.
        EXPECT_EQ(log.CountContaining("Multiple managers are loaded"), 0);
        Object* made = GetManagerFromContext(ManagerContext::kTimeManager);
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made->GetInstanceID(), timeID) << "a new TimeManager replaces the destroyed one";
        EXPECT_EQ(made->GetClassID(), ClassID(TimeManager));
        const std::vector<GameManager*> reloaded = LiveManagers();
        EXPECT_EQ(std::count(reloaded.begin(), reloaded.end(), static_cast<GameManager*>(made)), 1);
    }

    TEST_F(LevelManagerTest, UnloadLevelObjectsSparesKeptObjectsAndDestroysLevelManagers)
    {
        GameObject* level = MakeGameObject("level object");
        GameObject* kept = MakeGameObject("kept object");
        kept->SetHideFlags(kept->GetHideFlags() | 4);   // the keep-alive mark, bit 17 of the flag word
        // The IDs are read before the unload, as the level object is gone afterwards and can then
        // be asked for just through the ID map.
        const SInt32 levelID = level->GetInstanceID();
        const SInt32 keptID = kept->GetInstanceID();
        TestLevelManager* render = NewObjectWithLabel<TestLevelManager>(kMemManager);
        AllocateAndRegisterInstanceID(render);
        SetManagerInContext(ManagerContext::kRenderSettings, render);
        TimeManager* time = ProduceObject<TimeManager>(kMemManager);
        SetManagerInContext(ManagerContext::kTimeManager, time);
        extras = { kept };

        UnloadLevelObjects();

        EXPECT_EQ(Object::IDToPointer(levelID), nullptr);
        EXPECT_EQ(Object::IDToPointer(keptID), kept);
        EXPECT_EQ(GetManagerFromContext(ManagerContext::kRenderSettings), nullptr);
        EXPECT_EQ(GetManagerFromContext(ManagerContext::kTimeManager), time) << "global managers stay";
        // rfind with start position 0 can match at index 0 alone, so this checks that the captured
        // text begins with the words, not merely that it contains them.
        EXPECT_EQ(Console().rfind("UnloadTime: ", 0), 0u);
        EXPECT_NE(Console().find(" ms\n"), std::string::npos);
        kept->SetHideFlags(0);
    }

    // The level change's steps for the subsystems above the runtime, in the order a replacing load
    // runs them (the after-load clean-up's order), then the generators in seeding order.
    const char* const kDocumentedLevelChangeSteps[] = {
        "hide the on-screen keyboard",
        "delete the cached text-mesh generators",
        "release the render textures' surfaces",
        "forget the graphics device's cached state",
        "collect the managed garbage",
        "update the particle systems",
        "update the particle emitters",
        "update the renderers' scene registration",
    };
    // The position in this list decides the seed: entry 0 is seeded with 1 and entry 4 with 5.
    const char* const kDocumentedLevelRandomGenerators[] = {
        "seed the physics random generator",
        "seed the first particle random generator",
        "seed the second particle random generator",
        "seed the third particle random generator",
        "seed the fourth particle random generator",
    };

    std::vector<std::string>& StepJournal()
    {
        static std::vector<std::string> journal;
        return journal;
    }
    // The registered callbacks take no argument that would tell them their slot, so the step
    // number is a template argument and each number gives a function of its own. The name comes
    // from that number, not from the slot being run, so a recorder called at the wrong place shows
    // up as a wrong order in the journal.
    template <int Step>
    void RecordStep()
    {
        StepJournal().push_back(GetLevelChangeStepName(Step));
    }
    // Records the generator's name with the first and last of its four words. Word 0 is the seed,
    // and word 3 is reached just by going through the words between, so the pair stands for the
    // whole state. For seed 1 the entry reads "seed the physics random generator 1 3690981084".
    template <int Generator>
    void RecordSeed(const std::uint32_t state[4])
    {
        StepJournal().push_back(std::string(GetLevelRandomGeneratorName(Generator)) + " " + std::to_string(state[0]) +
            " " + std::to_string(state[3]));
    }

    // Every slot filled with a recorder for the test; every slot empty again afterwards (this
    // program links no owner of these steps).
    class LevelChangeStepsTest : public LevelManagerTest
    {
    protected:
        void SetUp() override
        {
            LevelManagerTest::SetUp();
            // Created after the base SetUp and deleted after the base TearDown, so it still exists
            // while managers and extras are destroyed.
            persistent = new PathNamePersistentManager(2);
            StepJournal().clear();
            // The recorder numbers must equal the values of the enumerators beside them. If two
            // steps swapped values in the runtime's enum, their names would come out swapped in
            // the journal.
            RegisterLevelChangeStep(kLevelChangeHideOnScreenKeyboard, &RecordStep<0>);
            RegisterLevelChangeStep(kLevelChangeFlushTextMeshGenerators, &RecordStep<1>);
            RegisterLevelChangeStep(kLevelChangeReleaseRenderTextureSurfaces, &RecordStep<2>);
            RegisterLevelChangeStep(kLevelChangeForgetDeviceState, &RecordStep<3>);
            RegisterLevelChangeStep(kLevelChangeCollectManagedGarbage, &RecordStep<4>);
            RegisterLevelChangeStep(kLevelChangeUpdateParticleSystems, &RecordStep<5>);
            RegisterLevelChangeStep(kLevelChangeUpdateParticleEmitters, &RecordStep<6>);
            RegisterLevelChangeStep(kLevelChangeUpdateRenderers, &RecordStep<7>);
            RegisterLevelRandomGenerator(kLevelRandomPhysics, &RecordSeed<0>);
            RegisterLevelRandomGenerator(kLevelRandomParticles0, &RecordSeed<1>);
            RegisterLevelRandomGenerator(kLevelRandomParticles1, &RecordSeed<2>);
            RegisterLevelRandomGenerator(kLevelRandomParticles2, &RecordSeed<3>);
            RegisterLevelRandomGenerator(kLevelRandomParticles3, &RecordSeed<4>);
        }
        void TearDown() override
        {
            // Registering null empties a slot. The tables outlive the fixture, so recorders left
            // in them would also run in later tests that change the level.
            for (int step = 0; step < kLevelChangeStepCount; ++step)
                RegisterLevelChangeStep(LevelChangeStep(step), nullptr);
            for (int generator = 0; generator < kLevelRandomGeneratorCount; ++generator)
                RegisterLevelRandomGenerator(LevelRandomGenerator(generator), nullptr);
            LevelManagerTest::TearDown();
            delete persistent;
        }

        PersistentManager* persistent = nullptr;
    };

    TEST_F(LevelChangeStepsTest, TheTablesHoldTheDocumentedStepsInTheirOrder)
    {
        // The sizes are asserted first because the loop indexes the list here by the runtime's
        // count; a step added there without an entry here would be read past the end.
        ASSERT_EQ(std::size(kDocumentedLevelChangeSteps), std::size_t(kLevelChangeStepCount));
        for (int step = 0; step < kLevelChangeStepCount; ++step)
            EXPECT_STREQ(GetLevelChangeStepName(step), kDocumentedLevelChangeSteps[step]) << "step " << step;
        // The count itself is one past the last step, and the name lookup answers it with null.
        EXPECT_EQ(GetLevelChangeStepName(kLevelChangeStepCount), nullptr);
        ASSERT_EQ(std::size(kDocumentedLevelRandomGenerators), std::size_t(kLevelRandomGeneratorCount));
        for (int generator = 0; generator < kLevelRandomGeneratorCount; ++generator)
            EXPECT_STREQ(GetLevelRandomGeneratorName(generator), kDocumentedLevelRandomGenerators[generator]);
    }

    TEST_F(LevelChangeStepsTest, AReplacingLoadRunsEveryRegisteredStepOnceInTableOrderAndSeedsOneToFive)
    {
        AwakeQueue queue;
        IntegrateLevelReplace(0, "", queue);

        std::vector<std::string> expected(std::begin(kDocumentedLevelChangeSteps), std::end(kDocumentedLevelChangeSteps));
        // The generators come after all eight steps, and seed s belongs to entry s - 1. Word 0
        // equals the seed, so the seed is written straight into the expected text.
        for (std::uint32_t seed = 1; seed <= 5; ++seed)
        {
            std::uint32_t words[4];
            ComputeRandomSeedWords(seed, words);
            expected.push_back(std::string(kDocumentedLevelRandomGenerators[seed - 1]) + " " + std::to_string(seed) +
                " " + std::to_string(words[3]));
        }
        EXPECT_EQ(StepJournal(), expected);
    }

    TEST_F(LevelChangeStepsTest, AStepNobodyRegisteredIsReportedOnceByNameAndTheOthersStillRun)
    {
        // Empties one slot in the middle of the table, so the two loads below have steps to run
        // both before and after the gap.
        RegisterLevelChangeStep(kLevelChangeForgetDeviceState, nullptr);
        LogRecorder log;
        AwakeQueue first;
        IntegrateLevelReplace(0, "", first);
        AwakeQueue second;
        IntegrateLevelReplace(0, "", second);

        // One report for two loads: what was reported is remembered beyond a single load. The
        // broader count after it shows that no other step or generator was reported as lacking an
        // owner.
        EXPECT_EQ(log.CountContaining(
                      "The level change step \"forget the graphics device's cached state\" has no owner in this program"),
            1);
        EXPECT_EQ(log.CountContaining("has no owner"), 1);
        // This step comes right after the empty slot, so two entries prove that both loads went on
        // past the gap.
        EXPECT_EQ(std::count(StepJournal().begin(), StepJournal().end(), "collect the managed garbage"), 2);
        EXPECT_EQ(std::count(StepJournal().begin(), StepJournal().end(), "forget the graphics device's cached state"), 0);
    }
}
