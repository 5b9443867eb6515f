#pragma once

// Frame set-up for the player-loop tests: the object model, a time manager on a test clock, a
// delayed-call manager, a recording physics manager in slot 10, and delayed calls that write
// their label into the journal.

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Tests/Runtime/BaseClasses/BehaviourTestSupport.h"

namespace PlayerLoopTest
{
    inline double& Clock()
    {
        static double now = 0.0;
        return now;
    }
    inline double ReadClock() { return Clock(); }

    // Records the player-loop hooks the physics manager receives.
    class RecordingPhysics : public GlobalGameManager
    {
    public:
        explicit RecordingPhysics(MemLabelId label) : GlobalGameManager(label) {}
        int GetClassID() const override { return ClassID(PhysicsManager); }
        void BeginFixedSteps() override { ObjectModelTest::Journal().push_back("begin fixed steps"); }
        void FixedUpdate() override { ObjectModelTest::Journal().push_back("physics step"); }
        void InterpolateBodies() override { ObjectModelTest::Journal().push_back("interpolate"); }
        void SimulateZeroTime() override { ObjectModelTest::Journal().push_back("zero time"); }
    };

    // A delayed call whose user data is a static label.
    inline void RecordCall(Object*, void* userData)
    {
        ObjectModelTest::Journal().push_back(std::string("delayed ") + static_cast<const char*>(userData));
    }

    class FrameFixture : public ObjectModelTest::ObjectModelFixture
    {
    protected:
        void SetUp() override
        {
            ObjectModelFixture::SetUp();
            // Behaviour managers of this case's own: the frame runs whatever the process-wide
            // ones still hold from earlier cases.
            CleanupBehaviourManagers();
            InitializeBehaviourManagers();
            Clock() = 50.0;
            TimeManager::SetRealtimeSource(&ReadClock);
            time = new TimeManager(kMemManager);
            SetManagerInContext(ManagerContext::kTimeManager, time);
            delayed = new DelayedCallManager(kMemManager);
            SetManagerInContext(ManagerContext::kDelayedCallManager, delayed);
            physics = new RecordingPhysics(kMemManager);
            SetManagerInContext(ManagerContext::kPhysicsManager, physics);

            holder = ObjectModelTest::MakeGameObject("Holder");
            holder->Activate();
            // The first frames after a reset advance by nominal steps.
            Frame(0.0);
            Frame(0.0);
            ObjectModelTest::Journal().clear();
        }
        void TearDown() override
        {
            ObjectModelTest::DestroyGameObjectAndComponents(holder);
            delete physics;
            delete delayed;
            delete time;
            TimeManager::SetRealtimeSource(nullptr);
        }

        void Frame(double seconds)
        {
            Clock() += seconds;
            PlayerLoop();
        }

        // Queues a recording call on the holder.
        void Queue(const char* label, int mode, float delay = 0.0f, float repeatRate = 0.0f)
        {
            delayed->CallDelayed(&RecordCall, PPtr<Object>(holder), delay, const_cast<char*>(label), repeatRate,
                nullptr, mode);
        }

        BehaviourTestSupport::RecordingBehaviour* Behaviour(const char* name, int key = 0)
        {
            return BehaviourTestSupport::AttachRecordingBehaviour(*holder, name, key);
        }

        TimeManager* time = nullptr;
        DelayedCallManager* delayed = nullptr;
        RecordingPhysics* physics = nullptr;
        GameObject* holder = nullptr;
    };
}
