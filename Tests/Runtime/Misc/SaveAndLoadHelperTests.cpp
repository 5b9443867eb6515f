#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestFixtures.h"

namespace
{
    using namespace ObjectModelTest;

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
        EXPECT_EQ(words[1], 1u);
        EXPECT_EQ(words[2], 0x6C078966u);
        EXPECT_EQ(words[3], 0x714ACB3Fu);
    }

    // A level manager standing for the scene's render settings.
    class TestLevelManager : public LevelGameManager
    {
    public:
        explicit TestLevelManager(MemLabelId label) : LevelGameManager(label) {}
        int GetClassID() const override { return ClassID(RenderSettings); }
    };

    std::string& Console()
    {
        static std::string text;
        return text;
    }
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
        Object* saved[ManagerContext::kManagerCount] = {};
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
        EXPECT_EQ(GetManagerFromContext(ManagerContext::kTimeManager), first < second ? first : second);
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        {
            const int classID = GetManagerContext().m_ManagerClassIDs[slot];
            const ClassRecord* record = classID >= 0 ? ClassIDToClassRecord(classID) : nullptr;
            const bool hasCode = record != nullptr && record->factory != nullptr;
            Object* manager = GetManagerFromContext(slot);
            EXPECT_EQ(manager != nullptr, hasCode) << "slot " << slot;
            if (manager != nullptr)
            {
                EXPECT_EQ(manager->GetClassID(), classID) << "slot " << slot;
            }
        }
    }

    TEST_F(LevelManagerTest, UnloadLevelObjectsSparesKeptObjectsAndDestroysLevelManagers)
    {
        GameObject* level = MakeGameObject("level object");
        GameObject* kept = MakeGameObject("kept object");
        kept->SetHideFlags(kept->GetHideFlags() | 4);   // the keep-alive mark, bit 17 of the flag word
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
        EXPECT_EQ(Console().rfind("UnloadTime: ", 0), 0u);
        EXPECT_NE(Console().find(" ms\n"), std::string::npos);
        kept->SetHideFlags(0);
    }
}
