/*
 * Sets up a player frame in which engine calls append step names to one shared trace, so that a
 * test can compare the order of a whole frame as text. The recording classes log a step and, where
 * their base has an implementation, forward to it, so the real behaviour still runs. The fixture's
 * SetUp installs them, runs two warm-up frames and clears what those recorded; Frame then queues
 * calls, advances the test clock and runs PlayerLoop. The trace, the clock, the double settings
 * and the installed managers are reached through global functions, so TearDown has to undo what
 * SetUp installed before the next case.
 */
#pragma once

// A whole player frame over recording doubles: a real ES 2.0 device on a headless context whose
// frame operations are recorded, a recording screen manager, a time manager on a test clock that
// records its update, an input manager watched by the trace's probe, recording managers in the
// physics (10), audio (3), network (14) and master-server (15) slots, a recording navigation
// manager, build settings, and behaviours in the four update passes. Delayed calls of every
// timed mode are queued for each frame.

#include <memory>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/CallDelayed.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/NavMesh/INavMeshManager.h"
#include "Runtime/Serialize/BuildSettings.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestFixtures.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Tests/Runtime/Misc/FrameTrace/FrameTrace.h"

namespace FrameTrace
{
    // The real ES 2.0 device with its frame operations recorded; whether it presents immediately
    // and whether it is usable are set by the test.
    class RecordingDevice : public GfxDeviceGLES20
    {
    public:
        // The flag can only narrow the real device's answer: false forces a deferred present,
        // while true leaves the decision to the base class. The step is recorded either way.
        bool PresentsImmediately() const override
        {
            Step("Gfx.PresentsImmediately");
            return GfxDeviceGLES20::PresentsImmediately() && presentsImmediately;
        }
        void BeginFrame() override
        {
            Step("Gfx.BeginFrame");
            GfxDeviceGLES20::BeginFrame();
        }
        void EndFrame() override
        {
            Step("Gfx.EndFrame");
            GfxDeviceGLES20::EndFrame();
        }
        void PresentFrame() override
        {
            Step("Gfx.PresentFrame");
            // Stores a copy before the base call, because the live record is expected to read zero
            // once the frame has been presented. The size of the vector therefore doubles as the
            // number of presents.
            timingsAtPresent.push_back(GetPlayerFrameTimings());
            GfxDeviceGLES20::PresentFrame();
        }
        bool IsDeviceUsable() const override
        {
            Step("Gfx.IsDeviceUsable");
            // As with presenting, the test can only take usability away. The base query still runs
            // on each call, even when the flag is false.
            return GfxDeviceGLES20::IsDeviceUsable() && usable;
        }
        bool OnDeviceUnusable() override
        {
            Step("Gfx.OnDeviceUnusable");
            return GfxDeviceGLES20::OnDeviceUnusable();
        }
        void ClearDrawStats() override
        {
            Step("Gfx.ClearDrawStats");
            GfxDeviceGLES20::ClearDrawStats();
        }

        bool presentsImmediately = true;
        bool usable = true;
        // The timing record as the present hook sees it, one per present.
        std::vector<PlayerFrameTimings> timingsAtPresent;
    };

    class RecordingScreen : public ScreenManager
    {
    public:
        void Update() override
        {
            Step("ScreenManager.Update");
            ScreenManager::Update();
        }
        void SetCursorInsideWindow(bool inside) override
        {
            // The argument is part of the step text, so a wrong cursor state shows up as a trace
            // mismatch and not just a missing call.
            Step(std::string("ScreenManager.SetCursorInsideWindow(") + (inside ? "true" : "false") + ")");
            ScreenManager::SetCursorInsideWindow(inside);
        }
    };

    class RecordingTime : public TimeManager
    {
    public:
        explicit RecordingTime(MemLabelId label) : TimeManager(label) {}
        void Update() override
        {
            Step("TimeManager.Update");
            TimeManager::Update();
        }
    };

    class RecordingNavMesh : public INavMeshManager
    {
    public:
        void Update() override { Step("NavMeshManager.Update"); }
        ~RecordingNavMesh() override {}
    };

    // A behaviour in some of the four update passes, recording "<name>.<operation>"; the test can
    // act from inside each operation.
    class TraceBehaviour : public Behaviour
    {
    public:
        // Bits to be combined: the fixture's script passes 1 | 2 | 4 = 7, so testing it against 8
        // gives 0 and it stays out of the update manager.
        enum Passes
        {
            kUpdatePass = 1,
            kFixedPass = 2,
            kLatePass = 4,
            kUpdateManagerPass = 8
        };
        TraceBehaviour(MemLabelId label, const char* name, int passes)
            : Behaviour(label), m_Name(name), m_Passes(passes), m_Update(this), m_Fixed(this), m_Late(this)
        {
        }
        // Reports the MonoBehaviour class ID, so code that goes by class ID takes it for a script.
        int GetClassID() const override { return ClassID(MonoBehaviour); }

        void Update() override { Record("Update", onUpdate); }
        void FixedUpdate() override { Record("FixedUpdate", onFixedUpdate); }
        void LateUpdate() override { Record("LateUpdate", onLateUpdate); }

        void AddToManager() override
        {
            if (m_Passes & kUpdatePass)
                GetBehaviourManager().AddBehaviour(m_Update, 0);
            if (m_Passes & kUpdateManagerPass)
                GetUpdateManager().AddBehaviour(m_Update, 0);
            if (m_Passes & kFixedPass)
                GetFixedBehaviourManager().AddBehaviour(m_Fixed, 0);
            if (m_Passes & kLatePass)
                GetLateBehaviourManager().AddBehaviour(m_Late, 0);
        }
        // Does not consult m_Passes, so RemoveFromList is also called on nodes that were never
        // added.
        void RemoveFromManager() override
        {
            m_Update.RemoveFromList();
            m_Fixed.RemoveFromList();
            m_Late.RemoveFromList();
        }

        std::function<void()> onUpdate;
        std::function<void()> onFixedUpdate;
        std::function<void()> onLateUpdate;

    private:
        // The step is logged before the action runs, so whatever the action causes comes after it
        // in the trace, such as the log line of a nested PlayerLoop call. The spin gives each pass
        // a measurable minimum: Update and LateUpdate together add at least 2 * kStepTicks to the
        // behaviour time.
        void Record(const char* operation, const std::function<void()>& action)
        {
            Step(m_Name + "." + operation);
            Spin(kStepTicks);
            // Calling an empty std::function throws, and most hooks stay unset.
            if (action)
                action();
        }

        std::string m_Name;
        int m_Passes;
        // Serves both the update pass and the update manager pass, and both end in Update(). The
        // trace can only tell them apart by name, which is why the fixture uses two behaviours,
        // script and updater.
        BehaviourListNode m_Update;
        BehaviourListNode m_Fixed;
        BehaviourListNode m_Late;
    };

    // A delayed call whose user data is a static label; it records "DelayedCall <label>".
    inline void RecordDelayedCall(Object*, void* userData)
    {
        // Only the pointer travels with the queued call, so the label has to live until the call
        // runs; string literals do.
        Step(std::string("DelayedCall ") + static_cast<const char*>(userData));
        Spin(kStepTicks);
    }

    // A static inside an inline function is one object for the whole program, so every file that
    // includes this header moves and reads the same clock.
    inline double& Clock()
    {
        static double now = 0.0;
        return now;
    }
    // Time stands still unless a test writes to Clock(), so the number of fixed steps does not
    // depend on how fast the machine runs.
    inline double ReadClock() { return Clock(); }

    class FrameTraceFixture : public gltest::GLContextTest
    {
    protected:
        void SetUp() override
        {
            ObjectModelTest::EnsureObjectModel();
            gltest::GLContextTest::SetUp();
            // A fatal assertion in the base SetUp only returns from that function, so it has to be
            // checked here. Returning now leaves device null, which TearDown reads as nothing
            // installed.
            if (HasFatalFailure())
                return;
            InitGLES20Caps(GetGraphicsCaps());
            device = ORVEL_NEW(RecordingDevice, kMemGfxDevice)();
            InstallGfxDevice(device);

            // Must be set before CreateScreenManager, since the cast below relies on the factory
            // having made a RecordingScreen.
            SetScreenManagerFactory([]() -> ScreenManager* { return ORVEL_NEW(RecordingScreen, kMemRenderer)(); });
            CreateScreenManager();
            screen = static_cast<RecordingScreen*>(GetScreenManagerPtr());
            screen->SetScreenSize(64, 48);

            // Behaviour managers of this case's own: the traced frame runs whatever the
            // process-wide ones still hold from earlier cases.
            CleanupBehaviourManagers();
            InitializeBehaviourManagers();
            // Set before the time manager is constructed, so each case starts from the same
            // reading whatever earlier cases left behind.
            Clock() = 50.0;
            TimeManager::SetRealtimeSource(&ReadClock);
            time = new RecordingTime(kMemManager);
            SetManagerInContext(ManagerContext::kTimeManager, time);
            input = new InputManager(kMemManager);
            // Inside the 64 by 48 screen, so an ordinary frame records
            // SetCursorInsideWindow(true).
            input->SetMousePosition(Vector2f(10.0f, 10.0f));
            SetManagerInContext(ManagerContext::kInputManager, input);
            delayed = new DelayedCallManager(kMemManager);
            SetManagerInContext(ManagerContext::kDelayedCallManager, delayed);
            buildSettings = new BuildSettings(kMemManager);
            buildSettings->usesOnMouseEvents = true;
            SetManagerInContext(ManagerContext::kBuildSettings, buildSettings);
            // The last argument is the prefix of the recorded steps, as in "physics.FixedUpdate".
            physics = new RecordingManager(kMemManager, ClassID(PhysicsManager), "physics");
            SetManagerInContext(ManagerContext::kPhysicsManager, physics);
            audio = new RecordingManager(kMemManager, ClassID(AudioManager), "audio");
            SetManagerInContext(ManagerContext::kAudioManager, audio);
            network = new RecordingManager(kMemManager, ClassID(GameManager), "network");
            SetManagerInContext(ManagerContext::kNetworkManager, network);
            masterServer = new RecordingManager(kMemManager, ClassID(MasterServerInterface), "masterServer");
            SetManagerInContext(ManagerContext::kMasterServerInterface, masterServer);
            SetNavMeshManager(&navigation);

            holder = ObjectModelTest::MakeGameObject("Holder");
            holder->Activate();
            script = Attach("script", TraceBehaviour::kUpdatePass | TraceBehaviour::kFixedPass | TraceBehaviour::kLatePass);
            updater = Attach("updater", TraceBehaviour::kUpdateManagerPass);
            // Each fixed step queues its own fixed-rate call; the LateUpdate pass queues the call
            // that the second frame-rate pass runs.
            script->onFixedUpdate = [this] { Queue("fixed", DelayedCallManager::kRunFixedFrameRate); };
            script->onLateUpdate = [this] { Queue("dynamic after LateUpdate", DelayedCallManager::kRunDynamicFrameRate); };

            // Restores the defaults before any frame runs, as preparations of earlier cases may
            // have changed them.
            Doubles() = Settings();
            WatchInput(input);
            // The first frames after a reset advance by nominal steps; an immediate present leaves
            // no frame pending.
            Frame(0.0, false);
            Frame(0.0, false);
            // The warm-up frames run the script's hooks and record steps too; without clearing
            // both records, a test's first comparison would include them.
            Trace().clear();
            device->timingsAtPresent.clear();
        }

        void TearDown() override
        {
            // GoogleTest calls TearDown even after a fatal failure in SetUp. In that case none of
            // the objects below exist.
            if (device == nullptr)
            {
                gltest::GLContextTest::TearDown();
                return;
            }
            // Ends the watch before the input manager is deleted further down.
            WatchInput(nullptr);
            Doubles() = Settings();
            ObjectModelTest::DestroyGameObjectAndComponents(holder);
            SetNavMeshManager(nullptr);
            // Empties the slots SetUp filled before their objects are deleted, so the context
            // never points at a dead manager. A manager added to SetUp needs its slot here and a
            // delete below.
            for (int slot : { ManagerContext::kTimeManager, ManagerContext::kInputManager,
                     ManagerContext::kDelayedCallManager, ManagerContext::kBuildSettings,
                     ManagerContext::kPhysicsManager, ManagerContext::kAudioManager,
                     ManagerContext::kNetworkManager, ManagerContext::kMasterServerInterface })
                SetManagerInContext(slot, nullptr);
            delete masterServer;
            delete network;
            delete audio;
            delete physics;
            delete buildSettings;
            delete delayed;
            delete input;
            delete time;
            TimeManager::SetRealtimeSource(nullptr);
            DestroyScreenManager();
            SetScreenManagerFactory(nullptr);
            // The device is uninstalled before it is deleted, and the base TearDown comes last so
            // that the GL context outlives it.
            InstallGfxDevice(nullptr);
            ORVEL_DELETE(device, kMemGfxDevice);
            device = nullptr;
            gltest::GLContextTest::TearDown();
        }

        // The holder takes the behaviour as a component, and TearDown destroys it together with
        // the holder; callers must not delete the returned pointer.
        TraceBehaviour* Attach(const char* name, int passes)
        {
            TraceBehaviour* behaviour = NewObjectWithLabel<TraceBehaviour>(kMemBaseObject, name, passes);
            AllocateAndRegisterInstanceID(behaviour);
            holder->AttachComponent(*behaviour);
            return behaviour;
        }

        void Queue(const char* label, int mode)
        {
            // The cast only fits the label to the void* parameter; RecordDelayedCall just reads
            // it. The mode decides which pass of the frame runs the call.
            delayed->CallDelayed(&RecordDelayedCall, PPtr<Object>(holder), 0.0f, const_cast<char*>(label), 0.0f,
                nullptr, mode);
        }

        // One frame, the clock advanced first; with queueCalls the frame's start-up, frame-rate
        // and end-of-frame calls are queued before it.
        void Frame(double seconds, bool queueCalls = true)
        {
            // The "dynamic" call is waiting before the frame starts, so the first frame-rate pass
            // takes it; the one queued from LateUpdate can only run in the second.
            if (queueCalls)
            {
                Queue("startup", DelayedCallManager::kRunStartupFrame);
                Queue("dynamic", DelayedCallManager::kRunDynamicFrameRate);
                Queue("end of frame", DelayedCallManager::kEndOfFrame);
            }
            FeedInput();
            // The clock accumulates over frames: after SetUp, Frame(0.045) moves it from 50.0 to
            // 50.045, enough for two fixed steps of 0.02 s.
            Clock() += seconds;
            PlayerLoop();
            Probe();
        }

        RecordingDevice* device = nullptr;
        RecordingScreen* screen = nullptr;
        RecordingTime* time = nullptr;
        InputManager* input = nullptr;
        DelayedCallManager* delayed = nullptr;
        BuildSettings* buildSettings = nullptr;
        RecordingManager* physics = nullptr;
        RecordingManager* audio = nullptr;
        RecordingManager* network = nullptr;
        RecordingManager* masterServer = nullptr;
        // Held by value and installed by address, so TearDown has to withdraw it before the
        // fixture is destroyed.
        RecordingNavMesh navigation;
        GameObject* holder = nullptr;
        TraceBehaviour* script = nullptr;
        TraceBehaviour* updater = nullptr;
    };
}
