/*
 * Drives one or many evaluated objects through a frame, from constants and clip lists to root
 * transforms and written nodes. Create has to succeed before anything else is called, because the
 * passes use the records without null checks. A frame then sets the delta time, runs Update,
 * copies the root motion and runs Write; RunFrame spreads the same evaluation steps over jobs for
 * a list of hosts. Two kinds of storage sit beneath: records that stay put for the host's
 * lifetime, and one persistent block that Relocate can shift between frames. Clear tears down a
 * complete or half-built host, so Create uses it for its failure path too.
 */
#pragma once
// The tests' host of the evaluation steps: it does, for one animated object, what the animation
// playback host does when it binds an avatar and a controller (constants checked first, records
// created in the host's order, clips bound per layer, state and leaf, the additive start poses,
// skeleton masks by avatar node, the avatar memory linked to the controller memory), runs the
// update and write passes, and destroys everything in the host's order. Its own parts stay
// minimal: the root motion goes to a plain transform record, an IK callback may set goals, and
// the nodes the write pass would write are collected.
//
// The avatar memory and the controller memory under it come from an in-place allocator over a
// buffer of the host's own (unless the test passes one allocator for everything), so Relocate
// can move that block to another address with memcpy.

#include "PosarinRuntimeBuilder.h"

#include "Runtime/Posarin/AvatarEvaluation.h"
#include "Runtime/Posarin/PosarinConstantChecks.h"
#include "Runtime/Threads/JobScheduler.h"

#include <cstdlib>
#include <functional>
#include <memory>

namespace posarin_test
{

// What one leaf of a layer plays. A null clip is allowed and marks an empty leaf: it gets no
// output or memory record, and its bindings are not checked.
struct HostClip
{
    const posarin::ClipMuscleConstant* clip = nullptr;
    std::vector<posarin::ClipCurvePair> bindings;  // per curve: avatar node and channel, or -1
    SInt32 id = 0;
};

// Holds the block by reference and the constants and shared allocator by raw pointer, so all of
// them have to outlive the host; the destructor still uses the allocator. Construction allocates
// no evaluation records, Create does. Copying is disabled because each record has one owner.
class TestHost
{
public:
    // The constants live in block; clips[layer][leaf] in the order of the layer's states.
    TestHost(const ConstantBlock& block, const posarin::AvatarConstant* avatar, const posarin::ControllerConstant* controller,
        std::vector<std::vector<HostClip>> clips, posarin::memory::Allocator* shared = nullptr)
        : m_Block(block), m_Avatar(avatar), m_Controller(controller), m_Clips(std::move(clips)), m_Shared(shared)
    {
    }
    ~TestHost() { Clear(); }
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // Returns false with everything released again if a check or an allocation fails. Calling it
    // on a live host rebuilds that host from scratch, since it clears first.
    bool Create()
    {
        using namespace posarin;
        Clear();
        if (!CheckConstants())
            return false;
        memory::Allocator& records = Records();
        if (m_Shared == nullptr)
        {
            // The size is a multiple of the 64-byte alignment, as aligned_alloc requires.
            m_Buffer.reset(static_cast<UInt8*>(std::aligned_alloc(64, kPersistentSize)));
            m_InPlace.reset(new memory::InPlaceAllocator(m_Buffer.get(), kPersistentSize));
        }
        // Fetched after m_InPlace is set: before that, Persistent would hand back m_Heap and the
        // avatar memory would end up outside the block that Relocate copies.
        memory::Allocator& persistent = Persistent();
        const bool human = AvatarIsHuman(m_Avatar);
        // Each pointer is stored in its field as soon as it is made, and the chain stops at the
        // first null, so Clear finds exactly what was created.
        bool ok = (memory = CreateAvatarMemory(m_Avatar, persistent)) && (input = CreateAvatarInput(m_Avatar, records)) &&
            (output = CreateAvatarOutput(m_Avatar, records)) && (workspace = CreateAvatarWorkspace(m_Avatar, records));
        if (ok && m_Controller)
        {
            // The order matters: BindClips fills the workspace and both tables, so these come
            // first; CreateMasks and MarkAdditionalValues write into the controller memory, so
            // they come last. A failed Set of the link also fails the whole creation.
            ok = (output->m_ControllerWorkspace = CreateControllerWorkspace(m_Controller, m_Avatar, records)) &&
                (clipTable = CreateLayerClipTable(m_Controller, records)) &&
                (clipMemoryTable = CreateLayerClipMemoryTable(m_Controller, records)) && BindClips(human) &&
                (controllerMemory = CreateControllerMemory(m_Controller, m_Avatar, persistent)) &&
                memory->m_ControllerMemory.Set(controllerMemory) && CreateMasks() && MarkAdditionalValues();
        }
        if (!ok)
        {
            Clear();
            return false;
        }
        return true;
    }

    // Works on any partial state and may run twice, since the pointers end up null. The Destroy
    // functions are handed null for whatever was never created.
    void Clear()
    {
        using namespace posarin;
        memory::Allocator& records = Records();
        ControllerWorkspace* controllerWorkspace = output ? output->m_ControllerWorkspace : nullptr;
        // The leaf records go before the tables, because the tables hold both the pointers and the
        // counts this loop runs on. The workspace has its own counts, so the indices are checked
        // against those as well.
        for (UInt32 l = 0; clipTable && l < clipTable->m_LayerCount; ++l)
            for (UInt32 e = 0; e < clipTable->m_LeafCount[l]; ++e)
            {
                if (controllerWorkspace && l < controllerWorkspace->m_LayerCount && e < controllerWorkspace->m_LeafCount[l])
                {
                    DestroyClipMuscleOutput(controllerWorkspace->m_ClipOutputs[l][e], records);
                    controllerWorkspace->m_ClipOutputs[l][e] = nullptr;
                }
                if (clipMemoryTable)
                {
                    DestroyClipMuscleMemory(clipMemoryTable->m_Layers[l][e], records);
                    clipMemoryTable->m_Layers[l][e] = nullptr;
                }
            }
        DestroyLayerClipTable(clipTable, records);
        DestroyLayerClipMemoryTable(clipMemoryTable, records);
        DestroyAvatarMemory(memory, Persistent());
        DestroyControllerMemory(controllerMemory, Persistent());
        DestroyAvatarInput(input, records);
        DestroyAvatarWorkspace(workspace, records);
        // The controller workspace hangs off the output record, so it has to go while output is
        // still there to reach it.
        if (output)
            DestroyControllerWorkspace(output->m_ControllerWorkspace, records);
        DestroyAvatarOutput(output, records);
        clipTable = nullptr;
        clipMemoryTable = nullptr;
        memory = nullptr;
        controllerMemory = nullptr;
        input = nullptr;
        workspace = nullptr;
        output = nullptr;
        // The allocator works inside m_Buffer and does not own it, so it is dropped before the
        // buffer is freed, and both only after the destroy calls above have used Persistent.
        m_InPlace.reset();
        m_Buffer.reset();
        m_Moved.reset();
    }

    // The update pass of one object (the job's part).
    void Update()
    {
        using namespace posarin;
        posarin::EvaluateControllerBegin(m_Avatar, input, workspace, memory, output, m_Controller);
        if (m_Controller)
            posarin::EvaluateControllerClips(m_Avatar, input, workspace, memory, output, m_Controller, clipTable, clipMemoryTable);
        // Scales the target translation in place before the root step, which gets the same
        // workspace. It must happen once per update: a translation of 2 with a scale of 0.5
        // becomes 1, and a second pass would make it 0.5.
        if (AvatarIsHuman(m_Avatar))
            workspace->m_TargetX.t = workspace->m_TargetX.t * m_Avatar->m_Human->m_Scale;
        posarin::EvaluateAvatarRoot(m_Avatar, input, workspace, memory, output);
    }
    // The host's root motion on the main thread: a plain transform record.
    void ApplyRootMotion() { transform = memory->m_AvatarX; }

    // The write pass of one object: IK, retarget and end, IK callbacks per IK layer with the
    // retarget and end steps again, then the flagged nodes collected.
    void Write()
    {
        using namespace posarin;
        const bool human = AvatarIsHuman(m_Avatar);
        ControllerWorkspace* controllerWorkspace = output->m_ControllerWorkspace;
        // Both flags are raised again for each write pass, ahead of the IK, retarget and end
        // steps. An object without a controller has no workspace here and skips this.
        if (controllerWorkspace)
        {
            controllerWorkspace->m_RetargetPending = human;
            controllerWorkspace->m_WritePending = true;
        }
        if (human)
        {
            EvaluateAvatarIK(m_Avatar, input, workspace, memory, output, m_Controller);
            RetargetAndEnd();
            // The callback comes after a first full retarget, and the steps are repeated after
            // each callback so that goals it sets can take effect. Two IK layers with a callback
            // therefore give three RetargetAndEnd calls in total.
            for (UInt32 j = 0; m_Controller && j < m_Controller->m_LayerCount; ++j)
                if (ControllerLayer(m_Controller, j)->m_IKPass && ikCallback)
                {
                    ikCallback(*this, j);
                    RetargetAndEnd();
                }
        }
        // The list describes the latest pass alone. Node 0 is left out, as the loop starts at 1.
        written.clear();
        const UInt32 nodes = workspace->m_SkeletonPose->m_Count;
        for (UInt32 i = 1; i < nodes; ++i)
            if (output->m_NodeFlags[i] & kNodeWrittenBits)
                written.push_back(static_cast<SInt32>(i));
        // A frame with zero delta time leaves the first-evaluation state on, so the next frame
        // with real time still counts as the first.
        if (input->m_DeltaTime != 0)
            memory->m_FirstEval = false;
    }

    // The end step follows the retarget step on the same records; Write and RetargetJob share this
    // pair so that both paths keep the order.
    void RetargetAndEnd()
    {
        posarin::EvaluateAvatarRetarget(m_Avatar, input, workspace, memory, output, m_Controller);
        posarin::EvaluateAvatarEnd(m_Avatar, input, workspace, memory, output, m_Controller);
    }

    void Frame(float dt)
    {
        // Set before Update because the evaluation steps read their input record, and Write tests
        // the same value at the end.
        input->m_DeltaTime = dt;
        Update();
        ApplyRootMotion();
        Write();
    }

    // Moves the avatar memory block to another address.
    void Relocate()
    {
        // With a shared allocator the memory is not in a block of this host, and before Create
        // there is no block, so the call does nothing.
        if (m_Shared || !m_Buffer)
            return;
        // The live copy is at the shifted start of the last moved block, or in the original buffer
        // if nothing has moved yet.
        UInt8* current = m_Moved ? m_Moved.get() + m_MovedShift : m_Buffer.get();
        // The offsets run 0, 48, 16, 48, 16 and so on. Each is a multiple of 16 but, after the
        // first, not of 64, so the moved block keeps 16-byte alignment only. The 64 extra bytes
        // allocated below leave room for the largest shift.
        const std::size_t shift = m_Moved ? (m_MovedShift == 48 ? 16 : 48) : 48;  // every address changes
        UInt8* moved = static_cast<UInt8*>(std::aligned_alloc(64, kPersistentSize + 64));
        UInt8* target = moved + shift;
        // Copies the used part only. m_InPlace stays bound to the original buffer, so persistent
        // allocations belong before the first move; a later one would land outside the live copy.
        std::memcpy(target, current, m_InPlace->GetUsedSize());
        std::memset(current, 0xcd, m_InPlace->GetUsedSize());  // the old copy must not be read
        // Keeps the avatar memory at the same distance from the block start. The controller memory
        // is then read through the link in the new copy, which relies on that link surviving a
        // byte copy.
        memory = reinterpret_cast<posarin::AvatarMemory*>(target + (reinterpret_cast<UInt8*>(memory) - current));
        controllerMemory = memory->m_ControllerMemory.Get();
        // Frees the previous moved block, which is why this waits until the copy and the pointer
        // arithmetic are done. The original buffer stays allocated until Clear.
        m_Moved.reset(moved);
        m_MovedShift = shift;
    }

    const posarin::AvatarConstant* Avatar() const { return m_Avatar; }
    const posarin::ControllerConstant* Controller() const { return m_Controller; }

    posarin::AvatarInput* input = nullptr;
    posarin::AvatarMemory* memory = nullptr;
    posarin::AvatarOutput* output = nullptr;
    posarin::AvatarWorkspace* workspace = nullptr;
    posarin::ControllerMemory* controllerMemory = nullptr;
    posarin::LayerClipTable* clipTable = nullptr;
    posarin::LayerClipMemoryTable* clipMemoryTable = nullptr;
    xform transform;
    std::vector<SInt32> written;
    std::function<void(TestHost&, UInt32)> ikCallback;

    // The job entry points take the host as an untyped pointer to fit the scheduler's signature.
    // They return null, and RunFrame does not use the result.
    static void* UpdateJob(void* host)
    {
        static_cast<TestHost*>(host)->Update();
        return nullptr;
    }
    static void* IKJob(void* host)
    {
        TestHost& self = *static_cast<TestHost*>(host);
        posarin::EvaluateAvatarIK(self.m_Avatar, self.input, self.workspace, self.memory, self.output, self.m_Controller);
        return nullptr;
    }
    static void* RetargetJob(void* host)
    {
        static_cast<TestHost*>(host)->RetargetAndEnd();
        return nullptr;
    }

private:
    static const std::size_t kPersistentSize = 1 << 20;

    struct FreeDeleter
    {
        void operator()(UInt8* p) const { std::free(p); }
    };

    posarin::memory::Allocator& Records() { return m_Shared ? *m_Shared : m_Heap; }
    // Falls back to the heap records when no in-place allocator exists, so Clear can call it on a
    // host that was never created.
    posarin::memory::Allocator& Persistent()
    {
        if (m_Shared)
            return *m_Shared;
        return m_InPlace ? static_cast<posarin::memory::Allocator&>(*m_InPlace) : m_Heap;
    }

    // Runs before any allocation. The avatar goes first because its node count bounds the
    // bindings; without a controller the clip lists are not looked at.
    bool CheckConstants()
    {
        using namespace posarin;
        const void* data = m_Block.Data();
        const std::size_t size = m_Block.Size();
        if (!CheckAvatarConstant(data, size, m_Avatar))
            return false;
        if (m_Controller == nullptr)
            return true;
        if (!CheckControllerConstant(data, size, m_Controller))
            return false;
        const UInt32 nodes = m_Avatar->m_AvatarSkeleton->m_Count;
        if (m_Clips.size() != m_Controller->m_LayerCount)
        {
            ErrorString("Posarin test host: clip lists do not match the layers");
            return false;
        }
        for (UInt32 l = 0; l < m_Controller->m_LayerCount; ++l)
        {
            if (m_Clips[l].size() != LayerLeafCount(m_Controller, l))
            {
                ErrorString("Posarin test host: leaf count differs from the layer's clip list");
                return false;
            }
            for (const HostClip& leaf : m_Clips[l])
            {
                if (leaf.clip == nullptr)
                    continue;
                if (!CheckClipMuscleConstant(data, size, leaf.clip))
                    return false;
                // A first value of -1 means unbound and passes whatever the second is. With 20
                // nodes, (19, 11) passes while (20, 0) and (3, 12) fail. The negative test
                // precedes the cast, which would otherwise turn a negative node into a huge
                // unsigned one.
                for (const ClipCurvePair& pair : leaf.bindings)
                    if (pair.first != -1 && (pair.first < 0 || static_cast<UInt32>(pair.first) >= nodes || pair.second < 0 ||
                                                pair.second > 11))
                    {
                        ErrorString("Posarin test host: curve binding outside the avatar");
                        return false;
                    }
            }
        }
        return true;
    }

    // Relies on CheckConstants having matched the layer and leaf counts, as it indexes m_Clips
    // without testing. On failure it returns at once and leaves the cleanup to Clear.
    bool BindClips(bool human)
    {
        using namespace posarin;
        memory::Allocator& records = Records();
        ControllerWorkspace* controllerWorkspace = output->m_ControllerWorkspace;
        for (UInt32 l = 0; l < m_Controller->m_LayerCount; ++l)
        {
            const bool additive = ControllerLayer(m_Controller, l)->m_LayerBlendingMode == kLayerBlendingAdditive;
            for (UInt32 e = 0; e < clipTable->m_LeafCount[l]; ++e)
            {
                const HostClip& leaf = m_Clips[l][e];
                clipTable->m_Layers[l][e].m_Clip = leaf.clip;
                clipTable->m_Layers[l][e].m_ClipInstanceID = leaf.id;
                if (leaf.clip == nullptr)
                    continue;
                ClipMuscleOutput* clipOutput = CreateClipMuscleOutput(leaf.clip, records);
                // Stored before the clip memory is created, so that Clear can destroy the output
                // if that second allocation fails.
                controllerWorkspace->m_ClipOutputs[l][e] = clipOutput;
                // Start poses are needed for additive layers only: the skeleton is passed for
                // those, and the human start pose is requested when the avatar is human as well.
                ClipMuscleMemory* clipMemory = clipOutput
                    ? CreateClipMuscleMemory(leaf.clip, human && additive ? 1 : 0,
                          additive ? m_Avatar->m_AvatarSkeleton.Get() : nullptr, records)
                    : nullptr;
                clipMemoryTable->m_Layers[l][e] = clipMemory;
                if (clipMemory == nullptr)
                    return false;
                ClipCurvePair* pairs = clipMemory->m_Memory->m_Pairs.Get();
                // The clip's pair count decides the length: with 5 pairs and 3 bindings, curves 3
                // and 4 get a default pair, while surplus bindings are ignored.
                for (UInt32 k = 0; k < clipMemory->m_Memory->m_PairCount; ++k)
                    pairs[k] = k < leaf.bindings.size() ? leaf.bindings[k] : ClipCurvePair();
                if (additive)
                    EvaluateStartPoses(*leaf.clip, *clipOutput, *clipMemory, human);
            }
        }
        return true;
    }

    // Samples the clip once at time 0 to fill the start poses of an additive leaf. The curve pairs
    // must already be set, since the clip memory holding them is passed to the skeleton step.
    void EvaluateStartPoses(const posarin::ClipMuscleConstant& clip, posarin::ClipMuscleOutput& clipOutput,
        posarin::ClipMuscleMemory& clipMemory, bool human)
    {
        using namespace posarin;
        ClipMuscleInput start;
        start.m_Time = 0;
        start.m_PreviousTime = 0;
        start.m_TargetIndex = 0;
        start.m_TargetTime = 1;
        EvaluateClipMuscle(&clip, start, &clipOutput, &clipMemory);
        const UInt32 nodes = output->m_SkeletonPoseOutput->m_Count;
        // A throwaway flag array, one zeroed entry per node, so that this sampling marks nothing
        // in the output's own node flags.
        std::vector<UInt32> flags(nodes, 0);
        ApplyClipToSkeletonPose(m_Avatar, clipMemory.m_StartSkeletonPose, output->m_SkeletonPoseOutput, flags.data(),
            output->m_SkeletonPoseStart, output->m_SkeletonPoseStop, m_Avatar->m_DefaultPose.Get(), &clip, &clipOutput,
            clipMemory.m_Memory);
        if (human && clipMemory.m_StartPose)
            HumanPoseCopy(*clipMemory.m_StartPose, clipOutput.m_Pose, false);
    }

    bool CreateMasks()
    {
        using namespace posarin;
        const Skeleton* skeleton = m_Avatar->m_AvatarSkeleton.Get();
        for (UInt32 l = 0; l < m_Controller->m_LayerCount; ++l)
        {
            const SkeletonMaskConstant* constant = ControllerLayer(m_Controller, l)->m_SkeletonMask.Get();
            if (constant == nullptr)
                continue;
            std::vector<SkeletonMaskElement> elements;
            // A mask that covers every node at weight 1 or more changes nothing and is not
            // created, which leaves the layer's entry unset. For three nodes, weights 1, 1 and 0.5
            // leave node 2 uncovered, so a mask is built; so does a node with no entry at all.
            bool full = true;
            std::vector<bool> covered(skeleton->m_Count, false);
            for (UInt32 e = 0; e < constant->m_Count; ++e)
            {
                // Entries are matched by path hash, and those with no node in this avatar are
                // dropped, so the mask may have fewer elements than the constant.
                const SInt32 node = SkeletonFindNode(skeleton, constant->m_Data[e].m_PathHash);
                if (node < 0)
                    continue;
                elements.push_back(SkeletonMaskElement{node, constant->m_Data[e].m_Weight});
                if (constant->m_Data[e].m_Weight >= 1)
                    covered[node] = true;
            }
            for (bool c : covered)
                full = full && c;
            if (full)
                continue;
            // Taken from the persistent allocator so that the mask lies in the same block as the
            // controller memory pointing to it and moves along with it.
            SkeletonMask* mask = CreateSkeletonMask(static_cast<UInt32>(elements.size()), elements.data(), Persistent());
            if (mask == nullptr)
                return false;
            // Until the link is set nothing else refers to the mask, so a failed Set has to
            // destroy it here; Clear could not find it.
            if (!controllerMemory->m_LayerSkeletonMask[l].Set(mask))
            {
                DestroySkeletonMask(mask, Persistent());
                return false;
            }
        }
        return true;
    }

    // The controller values some clip's additional curves drive.
    bool MarkAdditionalValues()
    {
        using namespace posarin;
        const ValueArrayConstant* values = m_Controller->m_Values.Get();
        UInt8* additional = controllerMemory->m_IsAdditionalArray.Get();
        for (const std::vector<HostClip>& layer : m_Clips)
            for (const HostClip& leaf : layer)
            {
                if (leaf.clip == nullptr || values == nullptr)
                    continue;
                const ValueArrayConstant* binding = leaf.clip->m_Clip->m_Binding.Get();
                for (UInt32 k = 0; k < leaf.clip->m_AdditionalCurveIndexCount; ++k)
                {
                    const SInt32 curve = leaf.clip->m_AdditionalCurveIndexArray[k];
                    if (curve < 0 || binding == nullptr)
                        continue;
                    const SInt32 j = FindValueIndex(values, binding->m_ValueArray[curve].m_ID);
                    if (j >= 0)
                        additional[j] = 1;
                }
            }
        return true;
    }

    // Blocks of the records that are never moved, from one in-place buffer of their own.
    class HeapRecords : public posarin::memory::Allocator
    {
    public:
        // m_Data is declared before m_InPlace, so the buffer exists by the time the allocator is
        // built over it.
        HeapRecords() : m_Data(static_cast<UInt8*>(std::aligned_alloc(64, kSize))), m_InPlace(m_Data, kSize) {}
        ~HeapRecords() override { std::free(m_Data); }
        void* Allocate(std::size_t size, std::size_t alignment) override { return m_InPlace.Allocate(size, alignment); }
        // Freed records give no space back until the host itself is destroyed, so each further
        // Create on one host uses up more of the fixed 4 MiB.
        void Deallocate(void*) override {}

    private:
        static const std::size_t kSize = 4 << 20;
        UInt8* m_Data;
        posarin::memory::InPlaceAllocator m_InPlace;
    };

    const ConstantBlock& m_Block;
    const posarin::AvatarConstant* m_Avatar;
    const posarin::ControllerConstant* m_Controller;
    std::vector<std::vector<HostClip>> m_Clips;
    posarin::memory::Allocator* m_Shared;
    HeapRecords m_Heap;
    std::unique_ptr<UInt8, FreeDeleter> m_Buffer;
    std::unique_ptr<UInt8, FreeDeleter> m_Moved;
    std::size_t m_MovedShift = 0;
    std::unique_ptr<posarin::memory::InPlaceAllocator> m_InPlace;
};

// The passes over many objects on the job scheduler, one job per object, groups awaited.
inline void RunFrame(JobScheduler* scheduler, std::vector<TestHost*>& hosts, float dt)
{
    // Each stage picks its hosts and waits for its whole group, so a later stage never overlaps an
    // earlier one. Jobs write to their host's records without locks, so a host may appear in the
    // list once only. Without a scheduler the jobs run inline in list order.
    auto fan = [&](JobFunction job, bool humanOnly) {
        std::vector<TestHost*> selected;
        for (TestHost* host : hosts)
            if (!humanOnly || posarin::AvatarIsHuman(host->Avatar()))
                selected.push_back(host);
        if (selected.empty())
            return;
        if (scheduler == nullptr)
        {
            for (TestHost* host : selected)
                job(host);
            return;
        }
        const int group = scheduler->BeginGroup(static_cast<int>(selected.size()));
        for (TestHost* host : selected)
            scheduler->SubmitJob(group, job, host, nullptr);
        scheduler->WaitForGroup(group);
    };
    for (TestHost* host : hosts)
        host->input->m_DeltaTime = dt;
    fan(&TestHost::UpdateJob, false);
    for (TestHost* host : hosts)
        host->ApplyRootMotion();
    // IK has to finish before retargeting starts, and objects that are not human skip both. Write
    // is not called on this path, so IK callbacks do not run and the written lists stay as they
    // were.
    fan(&TestHost::IKJob, true);
    fan(&TestHost::RetargetJob, true);
    for (TestHost* host : hosts)
        if (dt != 0)
            host->memory->m_FirstEval = false;
}

} // namespace posarin_test
