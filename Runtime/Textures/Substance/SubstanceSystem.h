#pragma once
// SubstanceSystem: the hub between procedural materials and the worker thread that renders their
// textures through the procedural-texture kit.
//
// Materials hand it work: a material without a kit handle waits for a full generation (link,
// pack, render every output); a material with one gets work records of changed input values,
// staged first and submitted by a rebuild request. The worker takes waiting materials and
// submitted records, renders, and appends finished records; the main thread integrates at most
// 40 finished records per Update by uploading their images into the textures. Staged changes
// that were never submitted are dropped by the next Update.
//
// Threads: Update, registration of animated materials and the integration run on the main
// thread; queueing may come from the loading thread; the worker owns the record it processes.
// Every container has its own mutex and operations take them one at a time, except SubmitRebuild
// (staged, then submitted inside it) and OnMaterialDestroyed (animated, removal, waiting).
//
// Destroying a material removes every staged, submitted and finished record of it (not only the
// first finished one), and waits while the worker holds a record of it, so no record ever points
// at a destroyed material or its textures.
//
// The instance is made by CreateSubstanceSystem (the player never does; GetSubstanceSystem then
// answers null and every caller skips its step).

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

class ProceduralMaterial;
class ProceduralTexture;
struct LoadProgress;
struct SubstanceEngineContext;

// Four scalar components and the texture reference of an image input.
struct SubstanceInputValue
{
    float scalar[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    std::int32_t texture = 0;
};

// A rendered output: all mip levels in the texture's output format, one after another. Mip count
// 0: left unset by the worker (the consumer takes the full chain of the size).
struct SubstanceOutputImage
{
    std::uint8_t* pixels = nullptr;  // Substance label; freed by the consumer
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t mipCount = 0;
};

struct SubstanceWorkRecord
{
    ProceduralMaterial* material = nullptr;
    std::map<std::string, SubstanceInputValue> inputChanges;
    std::map<ProceduralTexture*, SubstanceOutputImage> outputs;
};

// Advances a loader's progress by `finished` items (done stays at most total) and publishes
// done * maximum / total, or 1 when the total is 0.
void AdvanceLoadProgress(LoadProgress& progress, int finished);

void FreeSubstanceOutputImage(SubstanceOutputImage& image);

class SubstanceSystem
{
public:
    static constexpr int kMaxIntegratedPerUpdate = 40;

    SubstanceSystem();
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    void Update(bool flush);
    bool IsIdle();
    bool IsLoadBatchDone();
    void WaitForLoadBatch(LoadProgress* progress);

    void SetInputValue(ProceduralMaterial& material, const std::string& name, const SubstanceInputValue& value);
    void SubmitRebuild(ProceduralMaterial& material);
    void QueueFullGeneration(ProceduralMaterial& material);
    void RegisterAnimated(ProceduralMaterial& material);
    void OnMaterialDestroyed(ProceduralMaterial& material);
    void OnTextureDestroyed(ProceduralTexture& texture);

    void SetPriorityClass(int priorityClass);
    int GetPriorityClass() const { return m_PriorityClass; }

    // The loader starts a batch (loading thread, before loading).
    void BeginLoadBatch() { m_LoadBatch.fetch_add(1); }
    int GetLoadBatch() const { return m_LoadBatch.load(); }
    SubstanceEngineContext* GetEngineContext() const { return m_EngineContext; }

    // Counts for tests and diagnostics, each under its own mutex.
    int CountStaged();
    int CountSubmitted();
    int CountFinished();
    int CountWaiting();
    bool HasSubmittedRecordOf(const ProceduralMaterial& material);
    const SubstanceInputValue* FindSubmittedValue(const ProceduralMaterial& material, const std::string& name);
    // Appends a finished record (the worker's hand-over; tests integrate records of their own).
    void AddFinished(SubstanceWorkRecord* record);
    // While paused the worker takes no new work (tests hold records in their stages).
    void SetWorkerPaused(bool paused);

private:
    static void* WorkerEntry(void* self);
    void WorkerLoop();
    bool ProcessOneWaitingMaterial();
    bool ProcessOneSubmittedRecord();
    void RenderOutputs(ProceduralMaterial& material, SubstanceWorkRecord& record);
    void RenderAndHandOver(SubstanceWorkRecord* record);
    static bool Holds(std::list<SubstanceWorkRecord*>& list, const ProceduralMaterial& material);

    SubstanceEngineContext* m_EngineContext = nullptr;
    std::atomic<int> m_LoadBatch{ 0 };
    std::list<SubstanceWorkRecord*> m_Staged;
    Mutex m_StagedMutex;
    std::list<SubstanceWorkRecord*> m_Submitted;
    Mutex m_SubmittedMutex;
    std::list<SubstanceWorkRecord*> m_Finished;
    Mutex m_FinishedMutex;
    std::vector<ProceduralMaterial*> m_Waiting;
    Mutex m_WaitingMutex;
    Thread m_Worker;
    SubstanceWorkRecord* m_RecordInWork = nullptr;
    Mutex m_RecordInWorkMutex;
    std::vector<ProceduralMaterial*> m_Animated;
    Mutex m_AnimatedMutex;
    int m_PriorityClass = 2;
    Mutex m_RemovalMutex;
    std::atomic<bool> m_Waiting_Flag{ false };
    std::atomic<bool> m_Paused{ false };
    std::atomic<bool> m_Quit{ false };
    Semaphore m_WakeUp;
};

// Sets the worker's priority class for its lifetime and puts the previous class back after.
class SubstanceThreadPriorityScope
{
public:
    SubstanceThreadPriorityScope(SubstanceSystem& system, int priorityClass)
        : m_System(system), m_Saved(system.GetPriorityClass())
    {
        m_System.SetPriorityClass(priorityClass);
    }
    ~SubstanceThreadPriorityScope() { m_System.SetPriorityClass(m_Saved); }
    SubstanceThreadPriorityScope(const SubstanceThreadPriorityScope&) = delete;
    SubstanceThreadPriorityScope& operator=(const SubstanceThreadPriorityScope&) = delete;

private:
    SubstanceSystem& m_System;
    int m_Saved;
};

// Makes a registered object of a procedural class, reset and awoken as created from code (the
// factories of packages, materials and textures).
template<class T>
T* ProduceProceduralObject(MemLabelId label)
{
    T* object = NewObjectWithLabel<T>(label);
    AllocateAndRegisterInstanceID(object);
    object->Reset();
    object->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return object;
}

// Enters the package, material and texture classes (184-186) into the class registry's start-up
// callbacks. The player's class list leaves them out; programs that read them from files call
// this before the registry is built.
void RegisterProceduralClassCallbacks();

SubstanceSystem* GetSubstanceSystem();
void CreateSubstanceSystem();
void DestroySubstanceSystem();

// Guards every procedural material's inputs (recursive) and the linker's material being packed.
Mutex& GetSubstanceInputMutex();
