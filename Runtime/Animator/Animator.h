#pragma once
// Animator (class 95): the state-machine animation component. It holds references to an avatar
// (the skeleton under its game object) and a controller (state machines, layers, clips), and the
// Posarin records built from them; the AnimatorManager evaluates every listed Animator in two
// passes per frame, or per fixed step when it animates physics (AnimatorManager.h).
//
// Membership: the component sits in at most one of the manager's lists, and only while it is
// enabled, its game object is active and both references are non-zero. The Behaviour machinery
// adds and removes it; AwakeAfterLoad re-synchronises.
//
// Culling: with culling mode 1 the component watches the first renderer of every game object of
// its hierarchy (depth first) and counts as visible while one of them is; invisible components
// still run the first pass but skip the pose write-back. Any other mode is always visible. A
// component that comes into view is posed at once.
//
// Runtime: built from the avatar and the controller (CreateObject): the skeleton's nodes bound to
// transforms of the hierarchy by their paths, the Posarin records made with the component's own
// allocator, every clip bound to its layer and slot and its curves to skeleton nodes, the layer
// masks, and the avatar memory packed into one block. In the player the asset classes are not
// registered, so the references resolve to no object and the runtime is never built: such an
// Animator stays inert (it may sit in a list; both passes find it not ready and skip it). A build
// that fails is tried again by the next pass; its messages are logged once per component until a
// build succeeds or an asset changes.
//
// Main thread only, except the job bodies of the passes (AnimatorManager.cpp), which touch only
// the component's own records and the transforms resolved for it before the jobs start.

#include "Runtime/Animation/PosarinAllocator.h"
#include "Runtime/Animation/RootMotionRecord.h"
#include "Runtime/Animator/AnimatorRecordArena.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/UserList.h"

#include <set>
#include <string>
#include <vector>

class Avatar;
class AnimatorController;
class Renderer;
class Transform;

namespace posarin
{
struct AvatarConstant;
struct AvatarInput;
struct AvatarWorkspace;
struct AvatarMemory;
struct AvatarOutput;
struct ControllerConstant;
struct ControllerMemory;
struct ControllerWorkspace;
struct LayerClipTable;
struct LayerClipMemoryTable;
struct ClipMuscleConstant;
struct ClipMuscleMemory;
struct ClipMuscleOutput;
}

// The root motion an Animator hands its game object with "OnAnimatorMoveBuiltin"; the physics
// body's record is the same type.
typedef RootMotionRecord AnimatorMoveData;

// A stored reference to an asset of a class this program may not hold: the instance ID only,
// stored as "PPtr<Name>" like every reference.
template<const char* TypeString>
class AssetReference
{
public:
    SInt32 GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(SInt32 instanceID) { m_InstanceID = instanceID; }
    static const char* GetTypeString() { return TypeString; }
    static constexpr bool kMightContainPPtr = true;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferPPtr(*this); }

private:
    SInt32 m_InstanceID = 0;
};

inline constexpr char kAvatarReferenceType[] = "PPtr<Avatar>";
inline constexpr char kAnimatorControllerReferenceType[] = "PPtr<AnimatorController>";

class Animator : public Behaviour
{
    DECLARE_OBJECT_CLASS(Animator, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum CullingMode { kCullingAlwaysAnimate = 0, kCullingBasedOnRenderers = 1 };

    explicit Animator(MemLabelId label);
    ~Animator() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    // Bit 0: the avatar root takes the transform's world position; bit 1: its world rotation.
    virtual void TransformChanged(SInt32 mask);

    bool HasAvatarAndController() const;
    void SyncManagerMembership();

    // References and settings.
    SInt32 GetAvatarInstanceID() const { return m_Avatar.GetInstanceID(); }
    void SetAvatarInstanceID(SInt32 id) { m_Avatar.SetInstanceID(id); }
    SInt32 GetControllerInstanceID() const { return m_Controller.GetInstanceID(); }
    void SetControllerInstanceID(SInt32 id) { m_Controller.SetInstanceID(id); }
    SInt32 GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(SInt32 mode) { m_CullingMode = mode; }
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool value) { m_ApplyRootMotion = value; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool value) { m_AnimatePhysics = value; }

    // Culling.
    void SetupCulling();
    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }
    const std::vector<Component*>& GetVisibilityRenderers() const { return m_VisibilityRenderers; }

    // Runtime.
    bool IsRuntimeReady();
    void CreateObject();
    void ClearObject();
    // "OnDidModifyAvatar", "OnDidModifyAnimatorController": the runtime goes, the next pass
    // rebuilds it, and its build messages may be logged again.
    void AssetModified();
    bool IsBuilt() const { return m_AvatarMemory != nullptr && m_ControllerMemory != nullptr; }
    UInt32 GetLayerCount() const { return m_LayerCount; }
    bool IsHuman() const;
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    bool BindSkeleton(const Avatar& avatar, const posarin::AvatarConstant& constant);
    bool BindController();
    bool BindClips();

    // The records, for the passes and for tests.
    const posarin::AvatarConstant* GetAvatarConstant() const { return m_AvatarConstant; }
    const posarin::ControllerConstant* GetControllerConstant() const { return m_ControllerConstant; }
    posarin::AvatarMemory* GetAvatarMemory() const { return m_AvatarMemory; }
    SInt32 GetAvatarMemorySize() const { return m_AvatarMemorySize; }
    posarin::ControllerMemory* GetUnpackedControllerMemory() const { return m_ControllerMemory; }
    posarin::AvatarInput* GetAvatarInput() const { return m_AvatarInput; }
    posarin::AvatarWorkspace* GetAvatarWorkspace() const { return m_AvatarWorkspace; }
    posarin::AvatarOutput* GetAvatarOutput() const { return m_AvatarOutput; }
    const posarin::LayerClipTable* GetMotionMemoryTable() const { return m_MotionMemoryTable; }
    const posarin::LayerClipMemoryTable* GetMotionOutputTable() const { return m_MotionOutputTable; }
    const std::vector<SInt32>& GetBoundMotionCounts() const { return m_BoundMotionCounts; }
    const std::vector<SInt32>& GetSkeletonTransforms() const { return m_SkeletonTransforms; }
    const std::vector<SInt32>& GetSkeletonNodeIndices() const { return m_SkeletonNodeIndices; }
    // The records are made in one block from this allocator, the packed avatar memory in another
    // (the component's own allocator unless a test replaces it; replacing it clears the runtime
    // and starts again from the smallest record block).
    void SetRecordAllocator(posarin::memory::Allocator* allocator);
    std::size_t GetRecordBlockSize() const { return m_RecordBlockSize; }

    // The pass steps (AnimatorManager.cpp runs them in order, the job bodies on workers).
    void PrepareEvaluation(float deltaTime);
    static void* EvaluateJob(void* animator);
    void ApplyMove();
    void ApplyRootMotion();
    // Resolves the bound transforms on the calling thread; false when one of them is bound by
    // another Animator of the same pass too (see WritesSerially).
    void ResolveBoundTransforms();
    const std::vector<Transform*>& GetResolvedTransforms() const { return m_ResolvedTransforms; }
    void SetWritesSerially(bool serial) { m_WritesSerially = serial; }
    bool WritesSerially() const { return m_WritesSerially; }
    void SetHumanFlag(bool value);
    bool GetHumanFlag() const;
    void SetWriteFlag(bool value);
    bool GetWriteFlag() const;
    static void* IKJob(void* animator);
    static void* RetargetJob(void* animator);
    static void* WriteSkeletonJob(void* animator);
    void NotifyTransformsChanged();
    void SendAnimatorIK(int layer);
    void FinishSecondPass(float deltaTime);
    void LogWarning(const char* text) const;

    // The manager's bookkeeping.
    SInt32 GetManagerIndex() const { return m_ManagerIndex; }
    SInt32 GetPhysicsManagerIndex() const { return m_PhysicsManagerIndex; }
    void SetManagerIndex(SInt32 index) { m_ManagerIndex = index; }
    void SetPhysicsManagerIndex(SInt32 index) { m_PhysicsManagerIndex = index; }
    bool IsInManagerList() const { return m_ManagerIndex != -1 || m_PhysicsManagerIndex != -1; }

    // Takes the avatar memory's first-evaluation flag and sets it; false when nothing is built.
    bool TakeFirstEvaluation();

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();
    static void CleanupClass();

private:
    enum BuildLogKind { kBuildWarning, kBuildError, kBuildPlainLog };
    // Logs text unless this component logged it since its last good build or asset change.
    void LogBuildMessage(BuildLogKind kind, const std::string& text);
    bool BuildRecords(Avatar& avatar, const posarin::AvatarConstant& avatarConstant);
    bool CheckClips(const AnimatorController& controller);
    bool BuildMasks();
    void BindClipCurves(const posarin::ClipMuscleConstant& clip, posarin::ClipMuscleMemory& memory);
    void MarkAdditionalValues(const posarin::ClipMuscleConstant& clip);
    void EvaluateStartPoses(const posarin::ClipMuscleConstant& clip, posarin::ClipMuscleOutput& output,
        posarin::ClipMuscleMemory& memory, bool human);
    void DestroyMotionTables();
    bool PackMemory(posarin::AvatarMemory* memory);
    bool AllocateRecordBlock();
    posarin::memory::Allocator& Records() { return m_Records; }
    void SetRootFromTransform();
    posarin::ControllerWorkspace* GetControllerWorkspace() const;

    void ClearRendererCallbacks();
    bool AnyWatchedRendererVisible() const;
    static void OnRendererEvent(void* userData, Object* sender, int eventCode);

    SInt32 m_ManagerIndex = -1;
    SInt32 m_PhysicsManagerIndex = -1;
    bool m_Visible = false;
    SInt32 m_CullingMode = kCullingBasedOnRenderers;
    AssetReference<kAvatarReferenceType> m_Avatar;
    AssetReference<kAnimatorControllerReferenceType> m_Controller;
    const posarin::AvatarConstant* m_AvatarConstant = nullptr;
    posarin::AvatarInput* m_AvatarInput = nullptr;
    posarin::AvatarWorkspace* m_AvatarWorkspace = nullptr;
    posarin::AvatarMemory* m_AvatarMemory = nullptr;
    posarin::AvatarOutput* m_AvatarOutput = nullptr;
    const posarin::ControllerConstant* m_ControllerConstant = nullptr;
    posarin::ControllerMemory* m_ControllerMemory = nullptr;
    posarin::LayerClipTable* m_MotionMemoryTable = nullptr;
    posarin::LayerClipMemoryTable* m_MotionOutputTable = nullptr;
    std::vector<SInt32> m_BoundMotionCounts;
    posarin::memory::PosarinAllocator m_PosarinAllocator;
    posarin::memory::Allocator* m_Allocator = &m_PosarinAllocator;
    void* m_RecordBlock = nullptr;
    std::size_t m_RecordBlockSize = 0;
    static const std::size_t kSmallestRecordBlock = 16 * 1024;
    std::size_t m_RecordBlockHint = kSmallestRecordBlock;
    AnimatorRecordArena m_Records;
    bool m_AvatarMemoryPacked = false;
    UInt32 m_LayerCount = 0;
    Vector3f m_DeltaPosition = Vector3f(0, 0, 0);
    bool m_ApplyRootMotion = true;
    bool m_AnimatePhysics = false;
    std::vector<SInt32> m_SkeletonTransforms;
    std::vector<SInt32> m_SkeletonNodeIndices;
    std::vector<Component*> m_VisibilityRenderers;
    UserListLink m_AvatarLink;
    UserListLink m_ControllerLink;
    SInt32 m_AvatarMemorySize = 0;
    std::vector<Transform*> m_ResolvedTransforms;
    bool m_WritesSerially = false;
    std::set<std::string> m_LoggedBuildMessages;
    std::set<SInt32> m_CheckedClips;
    std::set<SInt32> m_RefusedClips;
};
