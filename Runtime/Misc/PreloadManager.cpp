#include "Runtime/Misc/PreloadManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/SubsystemSteps.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Utilities/LogAssert.h"

// Owners that may be absent from the program; their steps are skipped while unbound.
namespace
{
    constexpr const char* kPreloadStepNames[kPreloadStepCount] = {
        "ready the procedural textures for a level read",
        "upload the queued textures",
        "advance the procedural textures' load",
    };
    constinit SubsystemSteps<PreloadStepFunction*, kPreloadStepCount> gPreloadSteps("loading", kPreloadStepNames);

    void RunPreloadStep(PreloadStep step, bool force)
    {
        if (PreloadStepFunction* function = gPreloadSteps.Get(step))
            function(force);
    }

    PreloadScriptingThreadHooks gScriptingThreadHooks;
    std::atomic<bool> gScriptingThreadHooksReported{false};

    // The hooks, or null (reported once) while the scripting host has installed none.
    const PreloadScriptingThreadHooks* ScriptingThreadHooks()
    {
        if (gScriptingThreadHooks.getCurrentDomain != nullptr)
            return &gScriptingThreadHooks;
        if (!gScriptingThreadHooksReported.exchange(true))
            ErrorString("The loading thread has no scripting runtime to join in this program; it loads without it");
        return nullptr;
    }
}

bool RegisterPreloadStep(PreloadStep step, PreloadStepFunction* function)
{
    return gPreloadSteps.Register(step, function);
}

const char* GetPreloadStepName(int step) { return gPreloadSteps.GetName(step); }

namespace
{
    PreloadWaitWork* gWaitWork = nullptr;
    // The most one call of the wait's work takes.
    const double kWaitWorkSliceSeconds = 0.001;
}

void SetPreloadWaitWork(PreloadWaitWork* work)
{
    gWaitWork = work;
}

void InstallPreloadScriptingThreadHooks(const PreloadScriptingThreadHooks& hooks)
{
    gScriptingThreadHooks = hooks;
    gScriptingThreadHooksReported.store(false);
}

// The scripting host and the texture code are libraries this one does not link; their steps are
// skipped while they are not part of the program.
namespace
{
    const unsigned kPreloadThreadStackSize = 512 * 1024;
    const int kPreloadThreadProcessor = 1;
    // The heap the loading thread prepares when it starts: a level of ten thousand objects
    // allocates a little over 4 MB on it.
    const size_t kLoadingHeapReserveBytes = 6 * 1024 * 1024;
    // Every wait below ends when the loading wake-up says that what it waits for may have
    // happened; these intervals only bound a wait whose wake-up was missed.
    // The idle thread, until an operation is queued or it is told to quit.
    const double kIdleWaitSeconds = 0.1;
    // The thread, for the main-thread part when the semaphore gave no wake-up.
    const double kHandoverWaitSeconds = 0.001;
    // Frame-exact loading: the most a frame waits for the loading thread to need the main thread
    // (a thread held by something other than the main thread must not stop the frames), and the
    // integration budget that stands for "everything that is ready".
    const double kFrameExactWaitLimitSeconds = 10.0;
    const double kFrameExactIntegrationSeconds = 1.0e6;
    // The main thread, for the loading thread while everything must complete.
    const double kCompletionWaitSeconds = 0.02;
    // The main thread, for the loading thread to release the integration mutex.
    const double kLockIntegrationWaitSeconds = 0.004;
    // The main thread, for the loading thread to exit or publish a main-thread part.
    const double kStopWaitSeconds = 0.01;
    // The main thread at start-up, for the loading thread to finish its set-up.
    const double kSetUpWaitSeconds = 0.01;
    // Before either thread sleeps in a hand-over it looks again for this long, giving up its
    // processor between looks: the other side of a small load answers within it, and a sleeping
    // thread's wake-up takes the scheduler longer than the work it waits for. A longer wait then
    // sleeps as before.
    const double kHandoverSpinSeconds = 0.001;

    // Looks at done() until it answers true or spinSeconds have passed; true when it did.
    template <typename Done>
    bool SpinUntil(Done done, double spinSeconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(spinSeconds));
        for (;;)
        {
            if (done())
                return true;
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::yield();
        }
    }

    PreloadManager* gPreloadManager = nullptr;
    PreloadLevelTiming gLastLevelTiming;
    // The level operation whose main-thread part ran last, until it completes (main thread),
    // and when that part ended.
    const PreloadManagerOperation* gLastLevelOperation = nullptr;
    double gLastLevelMainPartEndedAt = 0.0;

    double MonotonicSeconds()
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    double ThreadCpuSeconds()
    {
        timespec now{};
        if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
            return 0.0;
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    }

    float LoadFloat(const float* value)
    {
        float result;
        __atomic_load(value, &result, __ATOMIC_SEQ_CST);
        return result;
    }

    void StoreFloat(float* value, float newValue)
    {
        __atomic_store(value, &newValue, __ATOMIC_SEQ_CST);
    }
}

// ---------------------------------------------------------------------------------------------
// PreloadManagerOperation

PreloadManagerOperation::PreloadManagerOperation()
    : m_Progress(0.0f), m_Priority(0), m_Done(0)
{
}

PreloadManagerOperation::~PreloadManagerOperation()
{
}

bool PreloadManagerOperation::IsDone()
{
    return AtomicLoad(&m_Done) != 0;
}

float PreloadManagerOperation::GetProgress()
{
    return LoadFloat(&m_Progress);
}

int PreloadManagerOperation::GetPriority()
{
    return AtomicLoad(&m_Priority);
}

void PreloadManagerOperation::SetPriority(int priority)
{
    AtomicStore(&m_Priority, priority);
}

void PreloadManagerOperation::Perform()
{
}

void PreloadManagerOperation::IntegrateMainThread()
{
}

bool PreloadManagerOperation::HasIntegrateMainThread()
{
    return false;
}

bool PreloadManagerOperation::MustCompleteNextFrame()
{
    return false;
}

void PreloadManagerOperation::SetProgress(float progress)
{
    StoreFloat(&m_Progress, progress);
}

void PreloadManagerOperation::MarkDone()
{
    StoreFloat(&m_Progress, 1.0f);
    FullMemoryBarrier();
    AtomicStore(&m_Done, 1);
}

// ---------------------------------------------------------------------------------------------
// PreloadLevelOperation

PreloadLevelOperation::PreloadLevelOperation()
    : m_AllowSceneActivation(true)
    , m_LevelIndex(-1)
    , m_MustCompleteNextFrame(false)
    , m_LevelReadFailed(false)
    , m_QueuedAt(0.0)
    , m_ReadStartedAt(0.0)
    , m_ReadEndedAt(0.0)
    , m_ReadCpuSeconds(0.0)
    , m_AwakeQueue(kMemSerialization)
    , m_LoadingMode(kLoadLevel)
{
}

PreloadLevelOperation::~PreloadLevelOperation()
{
}

PreloadLevelOperation* PreloadLevelOperation::LoadLevel(const std::string& levelPath, const std::string& sharedAssetsPath,
    int levelIndex, LoadingMode mode, bool mustCompleteNextFrame)
{
    PreloadLevelOperation* operation = new PreloadLevelOperation();
    operation->m_LevelPath = levelPath;
    operation->m_SharedAssetsPath = sharedAssetsPath;
    operation->m_LevelIndex = levelIndex;
    operation->m_LoadingMode = mode;
    operation->m_MustCompleteNextFrame = mustCompleteNextFrame;
    operation->m_QueuedAt = MonotonicSeconds();
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

bool PreloadLevelOperation::GetAllowSceneActivation()
{
    return m_AllowSceneActivation.load();
}

void PreloadLevelOperation::SetAllowSceneActivation(bool allow)
{
    m_AllowSceneActivation.store(allow);
}

std::vector<SInt32> PreloadLevelOperation::SelectLevelObjects(const std::vector<SInt32>& localIDs,
    const std::vector<int>& classIDs, LoadingMode mode)
{
    std::vector<SInt32> kept;
    kept.reserve(localIDs.size());
    for (std::size_t i = 0; i < localIDs.size() && i < classIDs.size(); ++i)
    {
        const int classID = classIDs[i];
        if (IsDerivedFrom(classID, ClassID(GameManager)))
        {
            if (IsDerivedFrom(classID, ClassID(GlobalGameManager)))
                continue;
            if (mode == kLoadAdditiveLevel && classID != ClassID(LightmapSettings))
                continue;
        }
        kept.push_back(localIDs[i]);
    }
    return kept;
}

void PreloadLevelOperation::Perform()
{
    m_ReadStartedAt = MonotonicSeconds();
    struct ReadEnd
    {
        PreloadLevelOperation& operation;
        double cpuStart;
        ~ReadEnd()
        {
            operation.m_ReadEndedAt = MonotonicSeconds();
            operation.m_ReadCpuSeconds = ThreadCpuSeconds() - cpuStart;
        }
    } readEnd{ *this, ThreadCpuSeconds() };
    RunPreloadStep(kPreloadBeginProceduralTextureLoad, false);
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr)
    {
        ErrorString("Cannot load a level before the persistent manager exists");
        m_LevelReadFailed = true;
        return;
    }

    // Object 1 of the shared-assets file lists the assets the level needs first.
    if (!m_SharedAssetsPath.empty() && manager->GetClassIDFromPathAndLocalID(m_SharedAssetsPath, 1) == ClassID(PreloadData))
    {
        const SInt32 preloadID = manager->GetInstanceIDFromPathAndLocalID(m_SharedAssetsPath, 1);
        PreloadData* preload = DynamicCastByClassID<PreloadData>(InstanceIDToObjectThreadSafe(preloadID));
        if (preload != nullptr)
        {
            m_PreloadList.reserve(preload->m_Assets.size());
            for (const PPtr<Object>& asset : preload->m_Assets)
                if (asset.GetInstanceID() != 0)
                    m_PreloadList.push_back(asset.GetInstanceID());
        }
    }

    std::vector<SInt32> localIDs;
    std::vector<int> classIDs;
    if (!manager->GetStoredObjectsAtPath(m_LevelPath, localIDs, classIDs))
    {
        char text[512];
        std::snprintf(text, sizeof(text), "Could not open the level file '%s'; the level was not loaded", m_LevelPath.c_str());
        ErrorString(text);
        m_LevelReadFailed = true;
        // The preload list itself may have been read: it is integrated with the operation.
        manager->MoveIntegrationListToAwakeQueue(m_AwakeQueue);
        SetProgress(0.9f);
        return;
    }
    std::vector<SInt32> kept = SelectLevelObjects(localIDs, classIDs, m_LoadingMode);

    LoadProgress progress;
    progress.progress = GetProgressStorage();
    progress.maximum = 0.9f;
    progress.total = float(m_PreloadList.size() + kept.size());

    // The preload list, the shared assets and the level's objects all stay in the integration
    // list and go into the operation's one awake queue below, so the main thread wakes them
    // together by category (managers, assets, bodies, game objects, scripts), not one by one in
    // file order while the level is still being read.
    manager->LoadObjectsThreaded(m_PreloadList.data(), int(m_PreloadList.size()), &progress);
    if (!m_SharedAssetsPath.empty())
        manager->LoadFileThreaded(m_SharedAssetsPath, nullptr, nullptr, -1, false, &progress);

    std::vector<SInt32> instanceIDs(kept.size());
    if (!kept.empty())
    {
        if (manager->LoadFileThreaded(m_LevelPath, kept.data(), instanceIDs.data(), int(kept.size()), true, &progress) != kLoadFileSuccess)
        {
            char text[512];
            std::snprintf(text, sizeof(text), "Could not read the level file '%s'; the level was not loaded", m_LevelPath.c_str());
            ErrorString(text);
            m_LevelReadFailed = true;
        }
    }
    manager->MoveIntegrationListToAwakeQueue(m_AwakeQueue);
    SetProgress(0.9f);
}

void PreloadLevelOperation::IntegrateMainThread()
{
    gLastLevelTiming.queuedAtSeconds = m_QueuedAt;
    gLastLevelTiming.startDelaySeconds = m_ReadStartedAt - m_QueuedAt;
    gLastLevelTiming.readSeconds = m_ReadEndedAt - m_ReadStartedAt;
    gLastLevelTiming.readCpuSeconds = m_ReadCpuSeconds;
    gLastLevelTiming.handoverSeconds = MonotonicSeconds() - m_ReadEndedAt;
    RunPreloadStep(kPreloadUploadQueuedTextures, false);
    if (m_LevelReadFailed)
    {
        // Whatever was read is registered and woken so that nothing leaks; the current level stays.
        m_AwakeQueue.RegisterObjectInstanceIDs();
        PersistentManager::AwakeQueueObjects(m_AwakeQueue);
    }
    else
    {
        switch (m_LoadingMode)
        {
        case kLoadLevel:
            IntegrateLevelReplace(m_LevelIndex, m_LevelPath, m_AwakeQueue);
            break;
        case kLoadAdditiveLevel:
            IntegrateLevelAdditive(m_LevelPath, m_AwakeQueue);
            break;
        case kLoadMainData:
            IntegrateMainData(m_AwakeQueue);
            break;
        }
    }
    std::vector<SInt32>().swap(m_PreloadList);
    m_AwakeQueue.ClearAll();
    MarkDone();
    gLastLevelTiming.finishSeconds = 0.0;
    gLastLevelOperation = this;
    gLastLevelMainPartEndedAt = MonotonicSeconds();
}

// ---------------------------------------------------------------------------------------------
// UnloadUnusedAssetsOperation

UnloadUnusedAssetsOperation* UnloadUnusedAssetsOperation::Create()
{
    UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation();
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    UnloadUnusedAssets(true);
    MarkDone();
}

// ---------------------------------------------------------------------------------------------
// PreloadManager

PreloadManager::PreloadManager()
    : m_CurrentOperation(nullptr)
    , m_WaitingOperation(nullptr)
    , m_MainThreadPartDone(false)
    , m_Stopping(false)
    , m_ThreadExited(false)
    , m_ThreadSetUp(false)
    , m_FrameExactLoading(false)
    , m_ThreadStartFailed(false)
    , m_MainThreadWaitSeconds(0.0)
    , m_ScriptingDomain(nullptr)
{
    m_Thread.SetName("OrvelPreload");
}

PreloadManager::~PreloadManager()
{
    Stop();
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    if (operation == nullptr)
        return;
    // A thread started before the scripting runtime attaches to the domain recorded here before
    // it takes the operation (the store comes before the queue's lock is released).
    if (m_ScriptingDomain.load() == nullptr)
        if (const PreloadScriptingThreadHooks* hooks = ScriptingThreadHooks())
            m_ScriptingDomain.store(hooks->getCurrentDomain());
    Mutex::AutoLock lock(m_QueueMutex);
    operation->Retain();
    m_Queue.push_back(operation);
    // The lock is still held: the idle thread looks at the queue only after it has been
    // released, and the wake-up is signalled before that.
    GetLoadingWakeup().Signal();
}

int PreloadManager::GetQueuedOperationCount()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return int(m_Queue.size());
}

double PreloadManager::GetIntegrationBudget(int priorityClass)
{
    switch (priorityClass)
    {
    case Thread::kLowPriority: return 0.002;
    case Thread::kBelowNormalPriority: return 0.004;
    case Thread::kNormalPriority: return 0.010;
    case Thread::kHighPriority: return 0.050;
    default: return 0.004;
    }
}

void PreloadManager::SetThreadPriority(int priorityClass)
{
    m_Thread.SetPriority(priorityClass);
}

int PreloadManager::GetThreadPriority() const
{
    return m_Thread.GetPriority();
}

void* PreloadManager::ThreadEntry(void* userData)
{
    static_cast<PreloadManager*>(userData)->Run();
    return nullptr;
}

void PreloadManager::Run()
{
    bool attached = false;
    AttachToScriptingRuntime(attached);
    // Everything a load reads is allocated on this thread: its heap is prepared for a level at
    // once instead of growing a page per allocation. A refused reserve only costs speed.
    LowLevelAllocator::ReserveThreadHeap(kLoadingHeapReserveBytes);
    WakeupEvent& wakeup = GetLoadingWakeup();
    // Start-up may be waiting for this.
    m_ThreadSetUp.store(true);
    wakeup.Signal();
    while (!m_Thread.IsQuitSignaled())
    {
        const WakeupEvent::Ticket ticket = wakeup.GetTicket();
        OpenFilesAhead();
        if (!ProcessSingleOperation(attached) && !m_Thread.IsQuitSignaled())
            wakeup.WaitAfter(ticket, kIdleWaitSeconds);
    }
    if (attached)
        if (const PreloadScriptingThreadHooks* hooks = ScriptingThreadHooks())
            hooks->detachThread();
    m_ThreadSetUp.store(false);
    m_ThreadExited.store(true);
    wakeup.Signal();
}

void PreloadManager::OpenFileAhead(const std::string& path)
{
    {
        Mutex::AutoLock lock(m_QueueMutex);
        m_FilesToOpen.push_back(path);
    }
    GetLoadingWakeup().Signal();
}

void PreloadManager::OpenFilesAhead()
{
    std::vector<std::string> files;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        files.swap(m_FilesToOpen);
    }
    // The manager is read only once a request is held: a request is queued after the manager is
    // made, and the queue's lock orders the two; the thread's first turns can run before it exists.
    if (files.empty())
        return;
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr)
        return;
    for (const std::string& path : files)
        manager->GetSerializedFile(manager->PathToFileIndex(path, true));
}

bool PreloadManager::ProcessSingleOperation(bool& attached)
{
    PreloadManagerOperation* operation = nullptr;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_Queue.empty())
            return false;
        std::size_t best = 0;
        for (std::size_t i = 1; i < m_Queue.size(); ++i)
            if (m_Queue[i]->GetPriority() > m_Queue[best]->GetPriority())
                best = i;
        operation = m_Queue[best];
        m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(best));
        m_CurrentOperation = operation;
    }
    // A thread started before the scripting runtime attaches once it holds its first operation:
    // the domain was recorded before that operation was queued.
    AttachToScriptingRuntime(attached);

    WakeupEvent& wakeup = GetLoadingWakeup();
    m_IntegrationMutex.Lock();
    operation->Perform();

    if (operation->HasIntegrateMainThread())
    {
        m_MainThreadPartDone.store(false);
        m_WaitingOperation.store(operation);
        m_IntegrationMutex.Unlock();
        // Wakes a main thread waiting for completion, for the integration mutex or in Stop.
        wakeup.Signal();
        // The semaphore only wakes this thread; the flag says whether the main-thread part has
        // run. A failed wait (or a semaphore that could not be created) returns at once, and
        // then the thread waits for the flag on the wake-up instead of finishing an operation
        // that was never integrated.
        // A small level's main-thread part is over before a sleeping thread would be woken.
        SpinUntil([this] { return m_MainThreadPartDone.load(); }, kHandoverSpinSeconds);
        m_Semaphore.Wait();
        for (;;)
        {
            const WakeupEvent::Ticket ticket = wakeup.GetTicket();
            if (m_MainThreadPartDone.load())
                break;
            wakeup.WaitAfter(ticket, kHandoverWaitSeconds);
        }
        // The main thread finished the operation with its part (it may be gone already).
        return true;
    }

    {
        Mutex::AutoLock lock(m_QueueMutex);
        m_FinishedOperations.push_back(operation);
        m_CurrentOperation = nullptr;
    }
    m_IntegrationMutex.Unlock();
    wakeup.Signal();
    return true;
}

bool PreloadManager::StartThread()
{
    if (m_Thread.IsRunning())
        return true;
    if (m_Stopping.load())
        return false;
    m_Thread.WaitForExit(false);
    // A step this program lacks is named now, at the thread's start, instead of inside the first
    // load that reaches it (the player fills them all).
    gPreloadSteps.ReportUnfilled();
    const PreloadScriptingThreadHooks* hooks = ScriptingThreadHooks();
    m_ScriptingDomain.store(hooks != nullptr ? hooks->getCurrentDomain() : nullptr);
    m_Thread.SetPriority(Thread::kBelowNormalPriority);
    m_ThreadExited.store(false);
    m_ThreadSetUp.store(false);
    m_Thread.Run(&PreloadManager::ThreadEntry, this, kPreloadThreadStackSize, kPreloadThreadProcessor);
    // The thread runs until it is told to quit, so not running now means it never started
    // (the thread layer has reported why); the next step tries again.
    m_ThreadStartFailed = !m_Thread.IsRunning();
    return !m_ThreadStartFailed;
}

bool PreloadManager::WaitForThreadSetUp()
{
    WakeupEvent& wakeup = GetLoadingWakeup();
    for (;;)
    {
        // Taken before looking, so that the thread's wake-up after the look ends the wait at once.
        const WakeupEvent::Ticket ticket = wakeup.GetTicket();
        if (m_ThreadSetUp.load())
            return true;
        if (m_ThreadExited.load() || !m_Thread.IsRunning())
            return false;
        MainThreadWait(ticket, kSetUpWaitSeconds, kHandoverSpinSeconds);
    }
}

void PreloadManager::AttachToScriptingRuntime(bool& attached)
{
    if (attached)
        return;
    // The domain was recorded on the main thread, so the hooks are there whenever it is.
    if (_MonoDomain* domain = m_ScriptingDomain.load())
        attached = gScriptingThreadHooks.attachThread(domain);
}

void PreloadManager::StartThreadForQueuedWork()
{
    if (m_Thread.IsRunning() || m_Stopping.load())
        return;
    bool hasWork;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        hasWork = !m_Queue.empty();
    }
    if (hasWork)
        StartThread();
}

bool PreloadManager::IsThreadWaitingForMainThread()
{
    if (!m_Thread.IsRunning() || m_ThreadExited.load())
        return true;
    if (m_WaitingOperation.load() != nullptr)
        return true;
    if (PersistentManager* manager = GetPersistentManagerPtr())
        if (manager->HasIntegrableObjects())
            return true;
    Mutex::AutoLock lock(m_QueueMutex);
    return m_CurrentOperation == nullptr && m_Queue.empty();
}

void PreloadManager::WaitUntilThreadWaitsForMainThread()
{
    StartThreadForQueuedWork();
    WakeupEvent& wakeup = GetLoadingWakeup();
    const double giveUpAt = MonotonicSeconds() + kFrameExactWaitLimitSeconds;
    for (;;)
    {
        const WakeupEvent::Ticket ticket = wakeup.GetTicket();
        if (IsThreadWaitingForMainThread() || MonotonicSeconds() >= giveUpAt)
            return;
        MainThreadWait(ticket, kIdleWaitSeconds, kHandoverSpinSeconds);
    }
}

void PreloadManager::UpdatePreloadingSingleStep(bool force)
{
    StartThreadForQueuedWork();

    RunPreloadStep(kPreloadUploadQueuedTextures, false);
    RunPreloadStep(kPreloadUpdateProceduralTextureLoad, force);

    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->IntegrateWithinBudget(m_FrameExactLoading.load() ? kFrameExactIntegrationSeconds : GetIntegrationBudget(m_Thread.GetPriority()));

    PreloadManagerOperation* waiting = m_WaitingOperation.load();
    if (waiting != nullptr && (force || waiting->GetAllowSceneActivation()))
    {
        m_WaitingOperation.store(nullptr);
        waiting->IntegrateMainThread();
        // The operation is finished here rather than by the loading thread once it is woken,
        // so its owner hears of it in this step, whenever the scheduler runs that thread again.
        {
            Mutex::AutoLock lock(m_QueueMutex);
            m_FinishedOperations.push_back(waiting);
            m_CurrentOperation = nullptr;
        }
        m_MainThreadPartDone.store(true);
        m_Semaphore.Signal();
        GetLoadingWakeup().Signal();
        // Frame-exact: what the thread does next up to needing the main thread again belongs
        // to this frame too, as a load's read does.
        if (m_FrameExactLoading.load() && !force)
            WaitUntilThreadWaitsForMainThread();
    }

    CompleteFinishedOperations();
}

void PreloadManager::CompleteFinishedOperations()
{
    std::vector<PreloadManagerOperation*> finished;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        finished.swap(m_FinishedOperations);
    }
    for (PreloadManagerOperation* operation : finished)
    {
        if (operation == gLastLevelOperation)
        {
            gLastLevelTiming.finishSeconds = MonotonicSeconds() - gLastLevelMainPartEndedAt;
            gLastLevelOperation = nullptr;
        }
        // Operations without a main-thread part are done once their thread part is.
        if (!operation->IsDone())
            operation->MarkDone();
        operation->InvokeCoroutine();
        operation->Release();
    }
}

void PreloadManager::UpdatePreloading()
{
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_CurrentOperation != nullptr && m_CurrentOperation->MustCompleteNextFrame())
            mustComplete = true;
        for (std::size_t i = 0; i < m_Queue.size() && !mustComplete; ++i)
            mustComplete = m_Queue[i]->MustCompleteNextFrame();
    }
    if (mustComplete)
        WaitForAllAsyncOperationsToComplete();
    else
    {
        if (m_FrameExactLoading.load())
            WaitUntilThreadWaitsForMainThread();
        UpdatePreloadingSingleStep(false);
    }
}

bool PreloadManager::IsBlockedOnSceneActivation()
{
    PreloadManagerOperation* waiting = m_WaitingOperation.load();
    return waiting != nullptr && !waiting->GetAllowSceneActivation();
}

void PreloadManager::MainThreadWait(WakeupEvent::Ticket ticket, double timeoutSeconds, double spinSeconds)
{
    const double start = MonotonicSeconds();
    WakeupEvent& wakeup = GetLoadingWakeup();
    // Work the main thread was given for its waits goes on until the wake-up comes.
    while (gWaitWork != nullptr && wakeup.GetSignalCount() == ticket && MonotonicSeconds() - start < timeoutSeconds)
        if (!gWaitWork(std::min(kWaitWorkSliceSeconds, timeoutSeconds - (MonotonicSeconds() - start))))
            gWaitWork = nullptr;
    const double left = timeoutSeconds - (MonotonicSeconds() - start);
    if (!SpinUntil([&wakeup, ticket] { return wakeup.GetSignalCount() != ticket; }, std::min(left, spinSeconds)))
        wakeup.WaitAfter(ticket, timeoutSeconds - (MonotonicSeconds() - start));
    m_MainThreadWaitSeconds += MonotonicSeconds() - start;
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    WakeupEvent& wakeup = GetLoadingWakeup();
    for (;;)
    {
        // Taken before looking, so that a change after the look ends the wait below at once.
        const WakeupEvent::Ticket ticket = wakeup.GetTicket();
        if (!IsLoading())
            break;
        UpdatePreloadingSingleStep(false);
        // The thread cannot go on until that operation allows its activation: waiting longer
        // would never end.
        if (IsBlockedOnSceneActivation())
            break;
        // Without its thread nothing queued can be performed: the loads stay queued for the
        // frames to retry instead of holding the caller forever.
        if (m_ThreadStartFailed && !m_Thread.IsRunning())
        {
            ErrorString("The loading thread could not be started; the queued loads stay pending.");
            break;
        }
        // Objects ready for integration are integrated at once; otherwise wait for them, for
        // a finished or published operation, or for the thread to go idle.
        PersistentManager* manager = GetPersistentManagerPtr();
        if (manager != nullptr && manager->HasIntegrableObjects())
            continue;
        if (!IsLoading())
            break;
        // Nothing else can run on the main thread until the loads are done: it looks for the
        // wake-up throughout rather than sleeping and being woken late.
        MainThreadWait(ticket, kCompletionWaitSeconds, kCompletionWaitSeconds);
    }
    // Operations the thread finished during the last step tell their owners now.
    CompleteFinishedOperations();
}

bool PreloadManager::IsLoading()
{
    if (m_IntegrationMutex.IsLocked())
        return true;
    Mutex::AutoLock lock(m_QueueMutex);
    return m_CurrentOperation != nullptr || !m_Queue.empty();
}

void PreloadManager::LockIntegration()
{
    WakeupEvent& wakeup = GetLoadingWakeup();
    for (;;)
    {
        const WakeupEvent::Ticket ticket = wakeup.GetTicket();
        if (m_IntegrationMutex.TryLock())
            return;
        // A waiting main-thread part must run, or the thread never releases the mutex.
        UpdatePreloadingSingleStep(false);
        MainThreadWait(ticket, kLockIntegrationWaitSeconds, kHandoverSpinSeconds);
    }
}

void PreloadManager::UnlockIntegration()
{
    m_IntegrationMutex.Unlock();
}

void PreloadManager::Stop()
{
    m_Stopping.store(true);
    if (m_Thread.IsRunning())
    {
        WakeupEvent& wakeup = GetLoadingWakeup();
        m_Thread.SignalQuit();
        // An idle thread is waiting on the wake-up.
        wakeup.Signal();
        for (;;)
        {
            const WakeupEvent::Ticket ticket = wakeup.GetTicket();
            if (m_ThreadExited.load() || !m_Thread.IsRunning())
                break;
            UpdatePreloadingSingleStep(true);
            MainThreadWait(ticket, kStopWaitSeconds, kHandoverSpinSeconds);
        }
    }
    m_Thread.WaitForExit(false);
    CompleteFinishedOperations();
    CancelQueuedOperations();
    {
        Mutex::AutoLock lock(m_QueueMutex);
        m_FilesToOpen.clear();
    }
    m_ScriptingDomain.store(nullptr);
    m_Stopping.store(false);
}

void PreloadManager::CancelQueuedOperations()
{
    std::vector<PreloadManagerOperation*> queued;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        queued.swap(m_Queue);
    }
    for (PreloadManagerOperation* operation : queued)
    {
        operation->CleanupCoroutine();
        operation->Release();
    }
}

// ---------------------------------------------------------------------------------------------

const PreloadLevelTiming& GetLastPreloadLevelTiming()
{
    return gLastLevelTiming;
}

PreloadManager& GetPreloadManager()
{
    if (gPreloadManager == nullptr)
        gPreloadManager = new PreloadManager();
    return *gPreloadManager;
}

PreloadManager* GetPreloadManagerPtr()
{
    return gPreloadManager;
}

void DestroyPreloadManager()
{
    PreloadManager* manager = gPreloadManager;
    if (manager == nullptr)
        return;
    // Main-thread parts run while stopping may still reach the manager.
    manager->Stop();
    gPreloadManager = nullptr;
    delete manager;
}

void StopPreloadManager()
{
    if (gPreloadManager != nullptr)
        gPreloadManager->Stop();
}

void SetBackgroundLoadingPriority(int priorityClass)
{
    GetPreloadManager().SetThreadPriority(priorityClass);
}

int GetBackgroundLoadingPriority()
{
    return GetPreloadManager().GetThreadPriority();
}
