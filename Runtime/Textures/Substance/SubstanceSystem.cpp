/*
 * Renders procedural materials on one worker thread and moves the work between guarded lists.
 * SetInputValue collects changes in staged records and SubmitRebuild submits them, while a
 * material without a kit handle goes to the waiting list to be packed and rendered in full. The
 * worker renders the outputs into images and puts the record in the finished list, from which
 * Update uploads the images and deletes it. Each list has its own mutex, m_RecordInWork names what
 * the worker holds, and the input mutex covers packing and rendering.
 */
#include "Runtime/Textures/Substance/SubstanceSystem.h"
#include "Runtime/Shaders/ShaderUpperServices.h"
#include "Runtime/Textures/TextureUpperServices.h"

#include "External/Substance/SubstanceKit.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/ProceduralTexture.h"
#include "Runtime/Textures/Substance/ProceduralMaterial.h"
#include "Runtime/Textures/Substance/ProceduralTexture.h"
#include "Runtime/Textures/Substance/SubstanceLinking.h"

#include <algorithm>
#include <atomic>
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/PlayerLoopSteps.h"

namespace
{
SubstanceSystem* gSystem = nullptr;
Mutex gInputMutex;

// The record owns the pixels of its output images, so a record is dropped through here and not by
// a plain delete, which would leak them.
void DeleteRecord(SubstanceWorkRecord* record)
{
    for (auto& [texture, image] : record->outputs)
        FreeSubstanceOutputImage(image);
    delete record;
}

// The caller holds the list's mutex for as long as it uses the returned record.
SubstanceWorkRecord* FindRecordOf(std::list<SubstanceWorkRecord*>& list, const ProceduralMaterial& material)
{
    for (SubstanceWorkRecord* record : list)
        if (record->material == &material)
            return record;
    return nullptr;
}

// Removes and deletes every record of the material.
void DropRecordsOf(std::list<SubstanceWorkRecord*>& list, const ProceduralMaterial& material)
{
    for (auto it = list.begin(); it != list.end();)
        if ((*it)->material == &material)
        {
            DeleteRecord(*it);
            it = list.erase(it);
        }
        else
            ++it;
}
} // namespace

void FreeSubstanceOutputImage(SubstanceOutputImage& image)
{
    ORVEL_FREE(kMemSubstance, image.pixels);
    image.pixels = nullptr;
}

void AdvanceLoadProgress(LoadProgress& progress, int finished)
{
    // The count is capped at the total. With total 4, done 1, one more finished and a maximum of
    // 0.5, done becomes 2 and 0.25 is published. A total of 0 publishes 1 and avoids a division by
    // zero.
    progress.done = std::min(progress.done + float(finished), progress.total);
    if (progress.progress != nullptr)
        std::atomic_ref<float>(*progress.progress)
            .store(progress.total == 0.0f ? 1.0f : progress.done * progress.maximum / progress.total, std::memory_order_relaxed);
}

Mutex& GetSubstanceInputMutex()
{
    return gInputMutex;
}

namespace
{
template<class T>
Object* CreateForRegistry(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<T>(label);
}

template<class T>
void RegisterProceduralClass()
{
    RegisterClass(T::GetClassIDStatic(), T::Super::GetClassIDStatic(), T::GetClassStringStatic(), int(sizeof(T)),
        &CreateForRegistry<T>, false);
}
} // namespace

void RegisterProceduralClassCallbacks()
{
    RegisterClassCallbacks(ClassID(SubstanceArchive), &RegisterProceduralClass<SubstanceArchive>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(ProceduralMaterial), &RegisterProceduralClass<ProceduralMaterial>, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ClassID(ProceduralTexture), &RegisterProceduralClass<ProceduralTexture>, nullptr, nullptr, nullptr);
}

SubstanceSystem* GetSubstanceSystem()
{
    return gSystem;
}

void CreateSubstanceSystem()
{
    if (gSystem == nullptr)
        gSystem = new SubstanceSystem();
}

void DestroySubstanceSystem()
{
    // The pointer is cleared after the destructor has joined the worker, because a PackSubstances
    // call still running there gets its engine context through GetSubstanceSystem.
    delete gSystem;
    gSystem = nullptr;
}

SubstanceSystem::SubstanceSystem()
{
    // The engine context is made before the worker runs, as packing on the worker needs it.
    substanceEngineContextInit(&m_EngineContext);
    m_Worker.Run(&SubstanceSystem::WorkerEntry, this);
    SetPriorityClass(m_PriorityClass);
}

SubstanceSystem::~SubstanceSystem()
{
    // The flag is set before the signal so that the woken worker sees it and leaves its loop. The
    // lists and the engine context are released only after the join, when the worker can no longer
    // use them.
    m_Quit.store(true);
    m_WakeUp.Signal();
    m_Worker.WaitForExit(true);
    for (std::list<SubstanceWorkRecord*>* list : { &m_Staged, &m_Submitted, &m_Finished })
    {
        for (SubstanceWorkRecord* record : *list)
            DeleteRecord(record);
        list->clear();
    }
    substanceEngineContextRelease(m_EngineContext);
}

bool SubstanceSystem::Holds(std::list<SubstanceWorkRecord*>& list, const ProceduralMaterial& material)
{
    return FindRecordOf(list, material) != nullptr;
}

bool SubstanceSystem::IsIdle()
{
    {
        Mutex::AutoLock lock(m_WaitingMutex);
        if (!m_Waiting.empty())
            return false;
    }
    for (auto [list, mutex] : { std::pair{ &m_Staged, &m_StagedMutex }, std::pair{ &m_Submitted, &m_SubmittedMutex },
             std::pair{ &m_Finished, &m_FinishedMutex } })
    {
        Mutex::AutoLock lock(*mutex);
        if (!list->empty())
            return false;
    }
    Mutex::AutoLock lock(m_RecordInWorkMutex);
    return m_RecordInWork == nullptr;
}

bool SubstanceSystem::IsLoadBatchDone()
{
    // Work whose material carries another load stamp does not hold the batch up: with batch 3, a
    // queued material stamped 2 is passed over.
    const int batch = m_LoadBatch.load();
    {
        Mutex::AutoLock lock(m_WaitingMutex);
        for (const ProceduralMaterial* material : m_Waiting)
            if (material->GetLoadStamp() == batch)
                return false;
    }
    for (auto [list, mutex] : { std::pair{ &m_Staged, &m_StagedMutex }, std::pair{ &m_Submitted, &m_SubmittedMutex },
             std::pair{ &m_Finished, &m_FinishedMutex } })
    {
        Mutex::AutoLock lock(*mutex);
        for (const SubstanceWorkRecord* record : *list)
            if (record->material->GetLoadStamp() == batch)
                return false;
    }
    Mutex::AutoLock lock(m_RecordInWorkMutex);
    return m_RecordInWork == nullptr || m_RecordInWork->material->GetLoadStamp() != batch;
}

void SubstanceSystem::Update(bool flush)
{
    // SetInputValue, SubmitRebuild and QueueFullGeneration only queue work; a signal such as this
    // one is what gets the worker to look at it.
    if (!IsIdle())
        m_WakeUp.Signal();
    {
        Mutex::AutoLock lock(m_StagedMutex);
        // Staged changes that SubmitRebuild has not picked up by now are dropped with their
        // records, so a change and its rebuild have to come between the same two updates.
        for (SubstanceWorkRecord* record : m_Staged)
            DeleteRecord(record);
        m_Staged.clear();
    }
    // Animation stands still during WaitForLoadBatch, which can call Update many times in a row,
    // and during a flush. Without a time manager the time is 0.
    if (!m_Waiting_Flag.load() && !flush)
    {
        const TimeManager* clock = GetTimeManager();
        const float time = clock != nullptr ? float(clock->GetCurTime()) : 0.0f;
        Mutex::AutoLock lock(m_AnimatedMutex);
        for (ProceduralMaterial* material : m_Animated)
            material->UpdateAnimation(time);
    }
    // The cap spreads a large number of uploads over several updates. The lock is held only while
    // a record is taken out, so the worker can add finished ones during an upload.
    for (int integrated = 0; integrated < kMaxIntegratedPerUpdate; ++integrated)
    {
        SubstanceWorkRecord* record = nullptr;
        {
            Mutex::AutoLock lock(m_FinishedMutex);
            if (m_Finished.empty())
                break;
            record = m_Finished.front();
            m_Finished.pop_front();
        }
        for (auto& [texture, image] : record->outputs)
            texture->UploadSubstanceOutput(image);
        DeleteRecord(record);
    }
    if (flush)
    {
        // A flush drops the submitted records that the worker has not started; the one in work has
        // already left this list and still finishes.
        Mutex::AutoLock lock(m_SubmittedMutex);
        for (SubstanceWorkRecord* record : m_Submitted)
            DeleteRecord(record);
        m_Submitted.clear();
    }
}

void SubstanceSystem::WaitForLoadBatch(LoadProgress* progress)
{
    m_Waiting_Flag.store(true);
    int pending = CountWaiting();
    if (progress != nullptr)
        progress->total += float(pending);
    while (!IsLoadBatchDone())
    {
        // Update uploads textures, so it is run from here on the main thread only. A call from
        // another thread just wakes the worker and relies on the main thread's own updates to
        // empty the finished list.
        if (Thread::CurrentThreadIsMainThread())
            Update(false);
        else
            m_WakeUp.Signal();
        if (progress != nullptr)
        {
            // Progress is the drop in the waiting count since the last pass: going from 5 to 3
            // adds 2. What is still counted when the batch is done is added after the loop.
            const int now = CountWaiting();
            AdvanceLoadProgress(*progress, pending - now);
            pending = now;
        }
        Thread::Sleep(0.001);
    }
    if (progress != nullptr)
        AdvanceLoadProgress(*progress, pending);
    m_Waiting_Flag.store(false);
}

void SubstanceSystem::SetInputValue(ProceduralMaterial& material, const std::string& name, const SubstanceInputValue& value)
{
    if (material.IsBroken())
        return;
    // Without a kit handle no record is needed: the value goes into the material, and the pack and
    // full render that follow read it from there.
    if (material.GetKitHandle() == nullptr)
    {
        material.SetInputDirect(name, value);
        return;
    }
    {
        // A change that comes after SubmitRebuild but before the worker takes the record joins
        // that render. Setting the same name twice keeps the last value, so 0.2 and then 0.5
        // renders 0.5 only.
        Mutex::AutoLock lock(m_SubmittedMutex);
        if (SubstanceWorkRecord* record = FindRecordOf(m_Submitted, material))
        {
            record->inputChanges[name] = value;
            return;
        }
    }
    {
        Mutex::AutoLock lock(m_StagedMutex);
        if (SubstanceWorkRecord* record = FindRecordOf(m_Staged, material))
        {
            record->inputChanges[name] = value;
            return;
        }
    }
    bool waiting = false;
    {
        Mutex::AutoLock lock(m_WaitingMutex);
        waiting = std::find(m_Waiting.begin(), m_Waiting.end(), &material) != m_Waiting.end();
    }
    // A waiting material is rendered from its own input values, so the change needs no record.
    if (waiting)
    {
        material.SetInputDirect(name, value);
        return;
    }
    SubstanceWorkRecord* record = new SubstanceWorkRecord();
    record->material = &material;
    record->inputChanges[name] = value;
    Mutex::AutoLock lock(m_StagedMutex);
    m_Staged.push_back(record);
}

void SubstanceSystem::SubmitRebuild(ProceduralMaterial& material)
{
    if (material.IsBroken())
        return;
    if (material.GetKitHandle() == nullptr)
    {
        QueueFullGeneration(material);
        return;
    }
    // Both locks are held, staged before submitted, so that another thread never finds a moving
    // record absent from both lists. Code that needs both has to keep this order to avoid a
    // deadlock.
    Mutex::AutoLock staged(m_StagedMutex);
    Mutex::AutoLock submitted(m_SubmittedMutex);
    if (Holds(m_Submitted, material))
        return;
    if (SubstanceWorkRecord* record = FindRecordOf(m_Staged, material))
    {
        m_Staged.remove(record);
        m_Submitted.push_back(record);
        return;
    }
    // Nothing was staged: a record without changes still asks for a render with the present
    // values.
    SubstanceWorkRecord* record = new SubstanceWorkRecord();
    record->material = &material;
    m_Submitted.push_back(record);
}

void SubstanceSystem::QueueFullGeneration(ProceduralMaterial& material)
{
    if (material.IsBroken() || material.GetKitHandle() != nullptr)
        return;
    {
        Mutex::AutoLock lock(m_StagedMutex);
        if (SubstanceWorkRecord* record = FindRecordOf(m_Staged, material))
        {
            // The full generation renders from the material's own values, so staged changes are
            // written into it before their record is deleted.
            for (const auto& [name, value] : record->inputChanges)
                material.SetInputDirect(name, value);
            m_Staged.remove(record);
            DeleteRecord(record);
        }
    }
    Mutex::AutoLock lock(m_WaitingMutex);
    if (std::find(m_Waiting.begin(), m_Waiting.end(), &material) == m_Waiting.end())
        m_Waiting.push_back(&material);
}

void SubstanceSystem::RegisterAnimated(ProceduralMaterial& material)
{
    if ((material.GetFlags() & ProceduralMaterial::kFlagAnimated) == 0)
        return;
    if (std::find(m_Animated.begin(), m_Animated.end(), &material) == m_Animated.end())
        m_Animated.push_back(&material);
}

// The waiting, staged and submitted lists are cleared before the wait, so the worker cannot start
// on the material again, and the finished list after it, because a render under way puts its
// record there. The caller must not hold the input mutex: the worker needs it to finish, and the
// wait would not end.
void SubstanceSystem::OnMaterialDestroyed(ProceduralMaterial& material)
{
    {
        Mutex::AutoLock animated(m_AnimatedMutex);
        Mutex::AutoLock removal(m_RemovalMutex);
        Mutex::AutoLock waiting(m_WaitingMutex);
        m_Animated.erase(std::remove(m_Animated.begin(), m_Animated.end(), &material), m_Animated.end());
        m_Waiting.erase(std::remove(m_Waiting.begin(), m_Waiting.end(), &material), m_Waiting.end());
    }
    {
        Mutex::AutoLock lock(m_StagedMutex);
        DropRecordsOf(m_Staged, material);
    }
    {
        Mutex::AutoLock lock(m_SubmittedMutex);
        DropRecordsOf(m_Submitted, material);
    }
    // The worker may be rendering this material, or one sharing its handle: wait for it.
    const SubstanceHandleRecord* shared = material.GetHandleRecord();
    for (;;)
    {
        {
            Mutex::AutoLock lock(m_RecordInWorkMutex);
            const ProceduralMaterial* busy = m_RecordInWork != nullptr ? m_RecordInWork->material : nullptr;
            // Materials packed together share one handle record, so a render of another one of
            // them counts as well. The null test keeps two materials without a record from being
            // taken for sharing one.
            if (busy == nullptr || (busy != &material && (shared == nullptr || busy->GetHandleRecord() != shared)))
                break;
        }
        Thread::Sleep(0.001);
    }
    Mutex::AutoLock lock(m_FinishedMutex);
    DropRecordsOf(m_Finished, material);
}

void SubstanceSystem::OnTextureDestroyed(ProceduralTexture& texture)
{
    // A record's outputs are keyed by texture pointers that Update uploads to, so all pending work
    // of the owner is dropped before one of its textures goes.
    if (ProceduralMaterial* material = texture.GetOwner())
        OnMaterialDestroyed(*material);
}

void SubstanceSystem::SetPriorityClass(int priorityClass)
{
    m_PriorityClass = priorityClass;
    m_Worker.SetPriority(priorityClass == 2 || priorityClass == 3 ? Thread::kNormalPriority : Thread::kLowPriority);
}

int SubstanceSystem::CountStaged()
{
    Mutex::AutoLock lock(m_StagedMutex);
    return int(m_Staged.size());
}

int SubstanceSystem::CountSubmitted()
{
    Mutex::AutoLock lock(m_SubmittedMutex);
    return int(m_Submitted.size());
}

int SubstanceSystem::CountFinished()
{
    Mutex::AutoLock lock(m_FinishedMutex);
    return int(m_Finished.size());
}

int SubstanceSystem::CountWaiting()
{
    Mutex::AutoLock lock(m_WaitingMutex);
    return int(m_Waiting.size());
}

bool SubstanceSystem::HasSubmittedRecordOf(const ProceduralMaterial& material)
{
    Mutex::AutoLock lock(m_SubmittedMutex);
    return Holds(m_Submitted, material);
}

const SubstanceInputValue* SubstanceSystem::FindSubmittedValue(const ProceduralMaterial& material, const std::string& name)
{
    Mutex::AutoLock lock(m_SubmittedMutex);
    SubstanceWorkRecord* record = FindRecordOf(m_Submitted, material);
    if (record == nullptr)
        return nullptr;
    auto found = record->inputChanges.find(name);
    return found != record->inputChanges.end() ? &found->second : nullptr;
}

void SubstanceSystem::AddFinished(SubstanceWorkRecord* record)
{
    // From here the record belongs to the finished list, and whoever takes it out deletes it.
    Mutex::AutoLock lock(m_FinishedMutex);
    m_Finished.push_back(record);
}

void SubstanceSystem::SetWorkerPaused(bool paused)
{
    // A pause takes effect between two items, so a render under way still completes. On resuming,
    // the signal is needed because the worker may have gone back to waiting with work still
    // queued.
    m_Paused.store(paused);
    if (!paused)
        m_WakeUp.Signal();
}

void* SubstanceSystem::WorkerEntry(void* self)
{
    static_cast<SubstanceSystem*>(self)->WorkerLoop();
    return nullptr;
}

void SubstanceSystem::WorkerLoop()
{
    // One wake-up works through everything queued. The order of the two calls puts waiting
    // materials first: a submitted record is taken only when no material waits. Quit and pause are
    // tested again before each item.
    while (!m_Quit.load())
    {
        m_WakeUp.Wait();
        while (!m_Quit.load() && !m_Paused.load() && (ProcessOneWaitingMaterial() || ProcessOneSubmittedRecord()))
        {
        }
    }
}

void SubstanceSystem::RenderOutputs(ProceduralMaterial& material, SubstanceWorkRecord& record)
{
    // Called with the input mutex held. Without a handle the record stays without outputs, and
    // Update then has nothing to upload for it.
    SubstanceHandle* handle = material.GetKitHandle();
    if (handle == nullptr)
        return;
    for (const SubstanceInput& input : material.GetInputs())
    {
        // PackSubstances sets this index for an input that the linked handle does not list, such
        // as a size or seed turned into a constant.
        if (input.internalIndex == 0xFFFFFFFFu)
            continue;
        if (input.ComponentCount() > 0)
            substanceHandleSetInputFloat(handle, input.internalIndex, input.scalar);
        // Image inputs take the copy the main thread made of their texture.
        else if (const SubstanceImageInput* image = material.FindImageCopy(input))
            substanceHandleSetInputImage(handle, input.internalIndex, image->copy->GetImageData(), image->copy->GetWidth(),
                image->copy->GetHeight());
    }
    // The size is asked for after the inputs are set, because an input such as $outputsize can
    // change it. One size and mip count serve all the material's textures.
    int width = 0, height = 0;
    if (substanceHandleGetOutputSize(handle, &width, &height) != kSubstanceSuccess || width <= 0 || height <= 0)
        return;
    const int mipCount = CalculateMipCount(width, height, 1);
    for (ProceduralTexture* texture : material.GetTextures())
    {
        if (texture == nullptr)
            continue;
        // In the texture's output format: 32-bit pixels or compressed blocks.
        const std::size_t bytes = std::size_t(MipLevelsByteSize(width, height, texture->GetOutputFormat(), mipCount));
        // A failed allocation or render skips just this texture; the others still get their
        // images.
        SubstanceOutputImage image;
        image.pixels = static_cast<std::uint8_t*>(ORVEL_MALLOC_NULL(kMemSubstance, bytes));
        if (image.pixels == nullptr)
            continue;
        if (substanceHandleRenderOutput(handle, texture->GetWorkingIdentifier(), mipCount, image.pixels, bytes) != kSubstanceSuccess)
        {
            FreeSubstanceOutputImage(image);
            continue;
        }
        image.width = std::uint16_t(width);
        image.height = std::uint16_t(height);
        image.mipCount = std::uint8_t(mipCount);
        // emplace leaves an existing entry untouched, so an older image of the same texture is
        // freed and replaced by hand; otherwise the new pixels would be lost.
        auto [slot, added] = record.outputs.emplace(texture, image);
        if (!added)
        {
            FreeSubstanceOutputImage(slot->second);
            slot->second = image;
        }
    }
}

bool SubstanceSystem::ProcessOneWaitingMaterial()
{
    SubstanceWorkRecord* record = nullptr;
    {
        Mutex::AutoLock waiting(m_WaitingMutex);
        if (m_Waiting.empty())
            return false;
        record = new SubstanceWorkRecord();
        record->material = m_Waiting.front();
        // The in-work mutex is taken while the list's mutex is held, so the material is found
        // either in the list or in work. ProcessOneSubmittedRecord does the same, and the lock
        // order has to stay the same in both.
        Mutex::AutoLock inWork(m_RecordInWorkMutex);
        m_RecordInWork = record;
        m_Waiting.erase(m_Waiting.begin());
    }
    ProceduralMaterial& material = *record->material;
    {
        Mutex::AutoLock inputs(GetSubstanceInputMutex());
        // The material may have got a handle or been broken while it waited, so this is tested
        // again under the input mutex. Packed alone, it can use the package's cached linked data.
        if (material.GetKitHandle() == nullptr && !material.IsBroken())
        {
            std::vector<ProceduralMaterial*> alone = { &material };
            PackSubstances(alone);
        }
    }
    RenderAndHandOver(record);
    return true;
}

bool SubstanceSystem::ProcessOneSubmittedRecord()
{
    SubstanceWorkRecord* record = nullptr;
    {
        Mutex::AutoLock submitted(m_SubmittedMutex);
        if (m_Submitted.empty())
            return false;
        record = m_Submitted.front();
        Mutex::AutoLock inWork(m_RecordInWorkMutex);
        m_RecordInWork = record;
        m_Submitted.pop_front();
    }
    {
        // The record has left m_Submitted, so SetInputValue no longer adds to it and inputChanges
        // can be read without that list's mutex. The input mutex keeps the new values out of a
        // pack in progress.
        Mutex::AutoLock inputs(GetSubstanceInputMutex());
        for (const auto& [name, value] : record->inputChanges)
            record->material->SetInputDirect(name, value);
    }
    RenderAndHandOver(record);
    return true;
}

void SubstanceSystem::RenderAndHandOver(SubstanceWorkRecord* record)
{
    {
        // A broken material is not rendered, yet its record still goes on to the finished list,
        // where Update deletes it.
        Mutex::AutoLock inputs(GetSubstanceInputMutex());
        if (!record->material->IsBroken())
            RenderOutputs(*record->material, *record);
    }
    // Finished before it stops being in work, so a load-batch test never misses it.
    AddFinished(record);
    Mutex::AutoLock inWork(m_RecordInWorkMutex);
    m_RecordInWork = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The frame's and the loader's steps.

void ProceduralTextureIntegrateFinished()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->Update(false);
}

void ProceduralTextureBeginLoad()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->BeginLoadBatch();
}

void ProceduralTextureUpdateLoad(bool force)
{
    // Update runs only while the batch has work left. `force` is passed on as the flush, which
    // also drops submitted records that have not been started.
    if (SubstanceSystem* system = GetSubstanceSystem())
        if (!system->IsLoadBatchDone())
            system->Update(force);
}

Object* ProceduralMaterialClone(Object& material)
{
    // A material that is not procedural gives null, and no copy is made.
    ProceduralMaterial* procedural = dynamic_cast<ProceduralMaterial*>(&material);
    return procedural != nullptr ? procedural->Clone() : nullptr;
}

void ProceduralMaterialReloadAll(bool unload, bool reload)
{
    ProceduralMaterial::ReloadAll(unload, reload);
}

namespace
{
    // A level load readies the procedural textures before it reads, and advances their load at each integration step.
    const bool gPreloadStepsRegistered =
        RegisterPreloadStep(kPreloadBeginProceduralTextureLoad, [](bool) { ProceduralTextureBeginLoad(); }) &&
        RegisterPreloadStep(kPreloadUpdateProceduralTextureLoad, &ProceduralTextureUpdateLoad);
}

namespace
{
    // Each frame begins by integrating the procedural textures whose work finished.
    const bool gSubstanceSystemPlayerLoopStepRegistered =
        RegisterPlayerLoopStep(kPlayerLoopIntegrateProceduralTextures, &ProceduralTextureIntegrateFinished);
}

namespace
{
    // Procedural materials are reloaded with every texture.
    const bool gSubstanceSystemTextureServicesFilled = [] {
        // Filled during static initialisation, so code that knows just the service table can reach
        // the function. The returned true gives the constant a value, and initialising it is what
        // runs the lambda.
        GetTextureUpperServices().reloadProceduralMaterials = &ProceduralMaterialReloadAll;
        return true;
    }();

    // A renderer's own instance of a procedural material is a procedural copy.
    const bool gShaderServicesFilled = [] {
        GetShaderUpperServices().cloneProceduralMaterial = &ProceduralMaterialClone;
        return true;
    }();
}
