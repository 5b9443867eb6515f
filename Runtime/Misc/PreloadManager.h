#pragma once

// The preload queue: levels, preloaded assets and the unloading of unused assets run as
// asynchronous operations, one at a time and highest priority first, on the "OrvelPreload"
// thread. The thread reads files and creates objects (Perform); the main thread, once per frame,
// integrates what the thread produced within the budget of the background-loading priority,
// runs the operation's main-thread part (IntegrateMainThread) and then tells the operation's
// owner that it is done. A synchronous load is the same operation, waited for at once.
//
// Handover: the thread holds the integration mutex while it works. When an operation has a
// main-thread part, the thread publishes it as the waiting operation, releases the integration
// mutex and blocks until the main thread reports that the part has run (a flag set after
// IntegrateMainThread, with the semaphore as the wake-up). The main thread, having run the part,
// finishes the operation itself (onto the finished list, no current operation), so its owner hears
// of it without waiting for the thread to be woken; the thread then only goes on to the next one
// and no longer touches it. The thread never goes on while an operation's main-thread part has
// not run, even when the semaphore could not be created or a wait on it fails.
//
// Lock order: the integration mutex before the queue mutex. The main thread never holds the
// queue mutex while it takes the integration mutex.
//
// Waiting: neither thread sleeps on a timer. Every change the other side may wait for (an
// operation queued, published for its main-thread part, finished; the integration mutex
// released; the thread's set-up done and its exit; objects ready for integration) signals the loading wake-up
// (GetLoadingWakeup), and each wait keeps its old interval only as an upper bound. Before either
// thread sleeps it looks again for up to a millisecond, so that the hand-overs of a small load
// cost no scheduler wake-up; the main thread does the work it was given for its waits, if any
// (SetPreloadWaitWork), before that. A wait for everything to complete (a synchronous load, which
// holds the main thread anyway) looks for its whole interval instead of sleeping: on a busy
// machine a sleeping main thread is woken milliseconds after the loading thread's signal, more
// than a small level's whole read.

#include <atomic>
#include <string>
#include <vector>

#include "Runtime/Serialize/AsyncOperation.h"
#include "Runtime/Serialize/AwakeQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

struct _MonoDomain;

// The loading's steps that belong to subsystems above the player runtime, in the order a level
// load meets them: readying the procedural textures on the loading thread before a level is read,
// then, on the main thread at each integration step, uploading the textures the loading thread
// queued and advancing the procedural textures' load (force: the step must finish it). Each
// subsystem registers its step at start-up, beside the step's code; a step nobody registered is
// reported once and not run (Runtime/Misc/SubsystemSteps.h).
enum PreloadStep
{
    kPreloadBeginProceduralTextureLoad,
    kPreloadUploadQueuedTextures,
    kPreloadUpdateProceduralTextureLoad,
    kPreloadStepCount
};
typedef void PreloadStepFunction(bool force);
// Returns true (for the registering file's static initialiser).
bool RegisterPreloadStep(PreloadStep step, PreloadStepFunction* function);
const char* GetPreloadStepName(int step);

// How the loading thread joins the scripting runtime, so that what it reads may create managed
// objects: installed by the scripting host at start-up. A program without the host loads without
// joining (reported once).
struct PreloadScriptingThreadHooks
{
    // The runtime's current domain; null before the runtime exists.
    _MonoDomain* (*getCurrentDomain)() = nullptr;
    // Joins the calling thread to the domain; true when it joined.
    bool (*attachThread)(_MonoDomain* domain) = nullptr;
    // Leaves the runtime again (the thread that joined, before it ends).
    void (*detachThread)() = nullptr;
};
void InstallPreloadScriptingThreadHooks(const PreloadScriptingThreadHooks& hooks);

// Work the main thread may do while it waits for the loading thread, instead of sleeping (the
// shell compiles managed methods ahead of need in it). Called on the main thread with the most it
// should take; answers whether more is left. The wait looks for its wake-up between calls, so a
// call's length is the most it delays the main thread's answer. Null: none.
typedef bool PreloadWaitWork(double budgetSeconds);
void SetPreloadWaitWork(PreloadWaitWork* work);

class PreloadManagerOperation : public AsyncOperation
{
public:
    PreloadManagerOperation();
    ~PreloadManagerOperation() override;

    bool IsDone() override;
    float GetProgress() override;
    int GetPriority() override;
    void SetPriority(int priority) override;

    // The part run on the preload thread.
    virtual void Perform();
    // The part run on the main thread once Perform has returned (only when HasIntegrateMainThread).
    virtual void IntegrateMainThread();
    virtual bool HasIntegrateMainThread();
    // True when the next frame must wait for every queued operation.
    virtual bool MustCompleteNextFrame();

protected:
    void SetProgress(float progress);
    // Progress 1, then the done flag (a reader that sees the flag also sees the progress).
    void MarkDone();
    // The progress value a loader updates from the preload thread.
    float* GetProgressStorage() { return &m_Progress; }

private:
    friend class PreloadManager;

    float m_Progress;
    volatile SInt32 m_Priority;
    volatile SInt32 m_Done;
};

class PreloadLevelOperation : public PreloadManagerOperation
{
public:
    enum LoadingMode
    {
        kLoadLevel = 0,
        kLoadAdditiveLevel = 1,
        kLoadMainData = 2
    };

    // Creates the operation (reference count 1, owned by the caller) and queues it.
    static PreloadLevelOperation* LoadLevel(const std::string& levelPath, const std::string& sharedAssetsPath,
        int levelIndex, LoadingMode mode, bool mustCompleteNextFrame);

    ~PreloadLevelOperation() override;

    bool GetAllowSceneActivation() override;
    void SetAllowSceneActivation(bool allow) override;

    void Perform() override;
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() override { return true; }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }

    const std::string& GetLevelPath() const { return m_LevelPath; }
    const std::string& GetSharedAssetsPath() const { return m_SharedAssetsPath; }
    int GetLevelIndex() const { return m_LevelIndex; }
    LoadingMode GetLoadingMode() const { return m_LoadingMode; }

    // The stored objects of a level file that a load in the given mode reads: every object that
    // is not a game manager, and the level game managers (never the global ones): all of them
    // for a replacing load and main data, only LightmapSettings for an additive load. classIDs
    // is parallel to localIDs; the kept local IDs are returned in file order.
    static std::vector<SInt32> SelectLevelObjects(const std::vector<SInt32>& localIDs,
        const std::vector<int>& classIDs, LoadingMode mode);

private:
    PreloadLevelOperation();

    std::atomic<bool> m_AllowSceneActivation;
    std::vector<SInt32> m_PreloadList;
    int m_LevelIndex;
    std::string m_LevelPath;
    std::string m_SharedAssetsPath;
    bool m_MustCompleteNextFrame;
    bool m_LevelReadFailed;
    // Monotonic seconds: queued, read started, read ended (for PreloadLevelTiming).
    double m_QueuedAt;
    double m_ReadStartedAt;
    double m_ReadEndedAt;
    double m_ReadCpuSeconds;
    AwakeQueue m_AwakeQueue;
    LoadingMode m_LoadingMode;
};

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    // Creates one (reference count 1, owned by the caller) and queues it.
    static UnloadUnusedAssetsOperation* Create();

    void Perform() override {}
    void IntegrateMainThread() override;
    bool HasIntegrateMainThread() override { return true; }
    bool MustCompleteNextFrame() override { return false; }

private:
    UnloadUnusedAssetsOperation() {}
};

class PreloadManager
{
public:
    PreloadManager();
    // Stops the thread and cancels what is still queued.
    ~PreloadManager();

    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Retains the operation and appends it to the queue, waking the idle thread; the next step
    // starts the thread when it is not running.
    void AddToQueue(PreloadManagerOperation* operation);

    // The per-frame entry: waits for everything when a queued or current operation must
    // complete next frame, otherwise one step.
    void UpdatePreloading();
    // One main-thread step; force runs a waiting main-thread part even when its operation does
    // not allow scene activation.
    void UpdatePreloadingSingleStep(bool force);
    // Steps until nothing is loading. Returns early when the only work left is blocked behind an
    // operation that does not allow scene activation: that operation stays pending.
    void WaitForAllAsyncOperationsToComplete();

    bool IsLoading();

    // Excludes the preload thread: takes the integration mutex, stepping (so that a waiting
    // main-thread part runs) each time the thread may have released it.
    void LockIntegration();
    void UnlockIntegration();

    // Stops the thread (forcing a waiting main-thread part), completes what finished and cancels
    // what is still queued: their clean-up callbacks run, their completion callbacks do not.
    void Stop();

    void SetThreadPriority(int priorityClass);
    int GetThreadPriority() const;
    bool IsThreadRunning() const { return m_Thread.IsRunning(); }
    // Starts the loading thread ahead of the first operation, so that the thread's own set-up
    // (attaching to the scripting runtime, preparing its heap) is done before a level is queued
    // instead of in front of it. Start-up calls it; without it the first queued operation starts
    // the thread. Main thread. False when the thread could not be started or the manager is
    // stopping.
    bool StartThread();
    // Waits until a started thread has finished its own set-up, or has stopped. Start-up calls it
    // before it reports the engine started, so that the first level never waits behind the
    // thread's preparations (on a busy machine they can outlast the rest of start-up). The wait
    // ends on the loading wake-up the thread gives when its set-up is done. Main thread. True
    // when the thread runs and is set up.
    bool WaitForThreadSetUp();
    bool IsThreadSetUp() const { return m_ThreadSetUp.load(); }
    // Has the loading thread open a serialized file ahead of the load that will read it, while
    // the main thread goes on (start-up names the first level's shared assets before it loads the
    // global managers): finding the file and its resource images and reading its header and
    // object table are then off that load's path. Nothing of its objects is read; a file that
    // cannot be opened is reported as at any opening, and tried again by the load. A request the
    // thread has not taken when it stops is dropped. Any thread.
    void OpenFileAhead(const std::string& path);

    // Frame-exact loading, for runs replayed on a virtual clock: how many frames a load takes
    // then depends on the frames alone, not on how fast this machine reads. Each frame's step
    // first waits until the loading thread needs the main thread (an operation published for
    // its main-thread part, objects ready for integration, or nothing left to do) and then
    // integrates everything that is ready instead of a budget's worth. Off by default.
    void SetFrameExactLoading(bool frameExact) { m_FrameExactLoading.store(frameExact); }

    // Main-thread integration budget per step, in seconds, for a priority class.
    static double GetIntegrationBudget(int priorityClass);

    // Wakes the thread's handover wait without running a main-thread part: to the thread this
    // looks like a failed or stray semaphore wait. Diagnostics and tests.
    void WakePreloadThread() { m_Semaphore.Signal(); }

    // Counts for diagnostics and tests.
    int GetQueuedOperationCount();
    // Seconds the main thread has spent blocked in this manager's waits (for completion, the
    // integration mutex, the thread's exit), summed since the manager was made.
    double GetMainThreadWaitSeconds() const { return m_MainThreadWaitSeconds; }
    bool HasWaitingOperation() const { return m_WaitingOperation.load() != nullptr; }

private:
    static void* ThreadEntry(void* userData);
    // One wait of the main thread on the loading wake-up, timed into m_MainThreadWaitSeconds:
    // after its work, it looks for the wake-up for up to spinSeconds before it sleeps.
    void MainThreadWait(WakeupEvent::Ticket ticket, double timeoutSeconds, double spinSeconds);
    void Run();
    // One pass of the thread's loop: false when the queue was empty.
    // attached: whether this thread is attached to the scripting runtime (it attaches here when not).
    bool ProcessSingleOperation(bool& attached);
    void CompleteFinishedOperations();
    void CancelQueuedOperations();
    // Starts the thread when operations are queued and it is not running (main thread).
    void StartThreadForQueuedWork();
    // Frame-exact loading: whether the thread is idle or blocked on the main thread, and the
    // wait for that (bounded by kFrameExactWaitLimitSeconds).
    bool IsThreadWaitingForMainThread();
    void WaitUntilThreadWaitsForMainThread();
    bool IsBlockedOnSceneActivation();
    // Attaches the thread to the scripting runtime once a domain is known (loading thread).
    void AttachToScriptingRuntime(bool& attached);
    // Opens the files asked for by OpenFileAhead (loading thread).
    void OpenFilesAhead();

    Thread m_Thread;
    Semaphore m_Semaphore;
    Mutex m_QueueMutex;
    Mutex m_IntegrationMutex;
    std::vector<PreloadManagerOperation*> m_Queue;               // in order of arrival
    std::vector<PreloadManagerOperation*> m_FinishedOperations;
    std::vector<std::string> m_FilesToOpen;                      // under m_QueueMutex
    PreloadManagerOperation* m_CurrentOperation;
    std::atomic<PreloadManagerOperation*> m_WaitingOperation;
    std::atomic<bool> m_MainThreadPartDone;
    std::atomic<bool> m_Stopping;
    std::atomic<bool> m_ThreadExited;   // the thread's loop has returned (set before its last wake-up)
    std::atomic<bool> m_ThreadSetUp;    // the running thread has finished its set-up (set before its wake-up)
    std::atomic<bool> m_FrameExactLoading;
    bool m_ThreadStartFailed;   // the last attempt to start the thread failed (main thread)
    double m_MainThreadWaitSeconds;
    // The domain the thread attaches to: recorded on the main thread, read by the thread.
    std::atomic<_MonoDomain*> m_ScriptingDomain;
};

// What the last level operation cost on the loading thread, for diagnostics and benchmarks:
// from being queued to its read starting, the read itself (Perform), from the end of the read to
// its main-thread part starting, and from the end of that part to the operation's completion on
// the main thread (the thread finishing it and the main thread hearing of it). Start delay,
// handover and finish are the load's waiting: neither thread works on it then. Monotonic clock;
// written on the main thread.
struct PreloadLevelTiming
{
    double queuedAtSeconds = 0.0;   // when the operation was queued (steady clock, from its epoch)
    double startDelaySeconds = 0.0;
    double readSeconds = 0.0;
    double readCpuSeconds = 0.0;   // the loading thread's CPU time in the read
    double handoverSeconds = 0.0;
    double finishSeconds = 0.0;
    double WaitingSeconds() const { return startDelaySeconds + handoverSeconds + finishSeconds; }
};
const PreloadLevelTiming& GetLastPreloadLevelTiming();

// The process-wide manager, created on first use.
PreloadManager& GetPreloadManager();
PreloadManager* GetPreloadManagerPtr();
void DestroyPreloadManager();
void StopPreloadManager();

void SetBackgroundLoadingPriority(int priorityClass);
int GetBackgroundLoadingPriority();
