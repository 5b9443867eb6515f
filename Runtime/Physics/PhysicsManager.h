#pragma once

// PhysicsManager: the project's physics settings (class 55, manager slot 10) and the owner of the
// process's physics kit objects: the SDK, the main scene in which everything active simulates,
// and a dormant scene that holds the actors of rigid bodies whose game object is inactive.
//
// The kit objects are process-wide statics made by the class initialisation and released by the
// class clean-up; the manager object itself comes and goes with the global managers. With the
// kit absent (it failed to start) every hook, setting and component does nothing.
//
// Each fixed step simulates the main scene once and writes the awake bodies back into their
// transforms, walking 64 lists of bodies by hierarchy depth so that parents are written before
// their children without sorting. During the write-back the colliders' (and during interpolation
// the bodies') handling of "OnTransformChanged" is switched off in the message handler, so the
// poses written never come back to the kit as moves. The alternative, a flag every handler tests,
// lost because it still pays the dispatch of every message.
//
// Main thread only; nothing is locked.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Ray.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics/PhysicsClassRegistrations.h"
#include "Runtime/Physics/PhysicsMessages.h"

class NxPhysicsSDK;
class NxScene;
class NxControllerManager;
class Collider;
class PhysicMaterial;
class Rigidbody;
struct PhysicMaterialSave;

// One hit of a query, in the layout of the managed hit: the collider slot holds the native
// collider here and the managed wrapper once the scripting host has converted it.
struct RaycastHitRecord
{
    Vector3f point;
    Vector3f normal;
    UInt32 faceID;
    float distance;
    Vector2f barycentric;
    Collider* collider;
};

// The level loader re-seeds the physics code's random generator after a replacing load.
void SeedPhysicsRandomGenerator(const std::uint32_t state[4]);

// The physics code's random generator (xorshift over four 32-bit words). Nothing in this physics
// code draws from it yet; the loader's seeding keeps it in step with the stored levels.
struct PhysicsRandom
{
    std::uint32_t state[4];
    std::uint32_t Next();
};
PhysicsRandom& GetPhysicsRandom();

// A link of an intrusive list (circular, with the list's own head as sentinel).
struct PhysicsListNode
{
    PhysicsListNode* next = nullptr;
    PhysicsListNode* prev = nullptr;
    void* owner = nullptr;

    bool IsLinked() const { return next != nullptr; }
    void Unlink()
    {
        if (next == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        next = prev = nullptr;
    }
    void InsertAfter(PhysicsListNode& head)
    {
        Unlink();
        next = head.next;
        prev = &head;
        head.next->prev = this;
        head.next = this;
    }
    void InsertBefore(PhysicsListNode& head)
    {
        Unlink();
        next = &head;
        prev = head.prev;
        head.prev->next = this;
        head.prev = this;
    }
};

struct PhysicsList
{
    PhysicsListNode head;
    PhysicsList() { head.next = head.prev = &head; }
    bool empty() const { return head.next == &head; }
    PhysicsList(const PhysicsList&) = delete;
    PhysicsList& operator=(const PhysicsList&) = delete;
};

// The pose a body had before the last step, for interpolation (40 bytes of data per record).
struct RigidbodyInterpolationRecord
{
    PhysicsListNode link;
    Vector3f position;
    Quaternionf rotation;
    Rigidbody* body;
    int teleported;
};

// The message of every refused non-finite value.
extern const char* const kPhysicsInvalidParameterMessage;
// Logs the message above (error) with the object's instance ID when any value is not finite.
bool PhysicsValuesAreFinite(const float* values, int count, const Object* context);
bool PhysicsVectorIsFinite(const Vector3f& value, const Object* context);
bool PhysicsQuaternionIsFinite(const Quaternionf& value, const Object* context);

class PhysicsManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(PhysicsManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum { kDepthListCount = 64, kLayerCount = 32, kMinSolverIterations = 1, kMaxSolverIterations = 100 };

    explicit PhysicsManager(MemLabelId label);
    ~PhysicsManager() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    // --- Player-loop hooks ---
    void BeginFixedSteps() override;
    void SimulateClothScenes() override;
    void FixedUpdate() override;
    void InterpolateBodies() override;
    void SimulateZeroTime() override;
    // After a level unload: replaces the main scene when nothing is left in it; materials keep
    // their coefficients.
    void ResetSceneIfEmpty() override;

    // --- Settings ---
    const Vector3f& GetGravity() const { return m_Gravity; }
    // A non-finite gravity is refused.
    void SetGravity(const Vector3f& gravity);
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    void SetSolverIterationCount(int count);
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    void SetRaycastsHitTriggers(bool hit) { m_RaycastsHitTriggers = hit; }
    bool AcceptsExternalTransformChanges() const { return m_AcceptExternalTransformChanges; }
    PPtr<PhysicMaterial> GetDefaultMaterialReference() const { return m_DefaultMaterial; }
    void SetDefaultMaterialReference(PPtr<PhysicMaterial> material) { m_DefaultMaterial = material; }
    // The default material as resolved at the last application (null for none).
    PhysicMaterial* GetResolvedDefaultMaterial() const { return m_ResolvedDefaultMaterial; }
    std::vector<UInt32>& GetLayerCollisionMatrix() { return m_LayerCollisionMatrix; }
    // Whether layers a and b collide: bit max(a, b) of word min(a, b).
    bool GetLayerCollision(int a, int b) const;

    // --- Applying settings to the kit ---
    void ApplyLayerCollisionMatrix();
    void ApplyDefaultMaterial();
    // Turns the colliders' handling of "OnTransformChanged" off or on; off also means the
    // manager is writing results (external changes are not accepted).
    void SetColliderTransformMessages(bool enabled);

    // --- Bodies ---
    // Links the body into the list of its hierarchy depth (63 for 63 and more ancestors).
    void AddToDepthList(Rigidbody& body);
    PhysicsList& GetInterpolationList() { return m_InterpolationList; }
    PhysicsList& GetDepthList(int depth) { return m_DepthLists[depth]; }
    float GetSmoothedFrameTime() const { return m_SmoothedFrameTime; }

    // --- Process-wide kit objects (null when the kit failed to start) ---
    static void InitializeClass();
    static void CleanupClass();
    static NxPhysicsSDK* GetPhysicsSDK();
    static NxScene* GetMainScene();
    static NxScene* GetDormantScene();
    static NxControllerManager* GetControllerManager();
    // Creates the dormant scene when missing and a new main scene with the engine's set-up.
    static void CreateScenes();
    // Saves every physic material's kit descriptor and releases its kit material.
    static void SaveAndReleaseMaterials(std::vector<PhysicMaterialSave>* saved);

    // --- Messages (PhysicsMessages.h) ---
    // Gives the main scene report objects over this manager's records.
    void InstallReportObjects();
    // Takes them back (when they are this manager's) and deletes them.
    void ReleaseReportObjects();
    void DispatchMessages();
    PhysicsMessageRecords& GetMessageRecords() { return m_Records; }

    // --- Queries (PhysicsQueries.cpp): unit directions; infinite distances are fine ---
    bool Raycast(const Ray& ray, float distance, RaycastHitRecord& hit, int layerMask);
    bool RaycastAny(const Ray& ray, float distance, int layerMask) override;
    // Hits in the kit's order (not sorted); valid until the next RaycastAll.
    const std::vector<RaycastHitRecord>& RaycastAll(const Ray& ray, float distance, int layerMask);
    // Colliders whose shapes meet the sphere; valid until the next OverlapSphere.
    const std::vector<Collider*>& OverlapSphere(const Vector3f& center, float radius, int layerMask);
    // The capsule from point1 to point2 swept along the unit direction: at most 128 hits, each at
    // distance × the hit fraction (an infinite distance sweeps 1,000,000); valid until the next call.
    const std::vector<RaycastHitRecord>& CapsuleCastAll(const Vector3f& point1, const Vector3f& point2, float radius,
        const Vector3f& direction, float distance, int layerMask);

    // The write-back of one fixed step: awake bodies' poses into their transforms, parents first
    // (FixedUpdate runs it with the colliders' transform messages off; public for measurement).
    void WriteBackBodies();

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();

private:

    Vector3f m_Gravity;
    bool m_RaycastsHitTriggers;
    bool m_AcceptExternalTransformChanges;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    PhysicMaterial* m_ResolvedDefaultMaterial;
    SInt32 m_SolverIterationCount;
    std::vector<SInt32> m_ColliderClasses;
    PhysicsList m_InterpolationList;
    float m_SmoothedFrameTime;
    bool m_HasSmoothedFrameTime;
    PhysicsList m_DepthLists[kDepthListCount];
    std::vector<UInt32> m_LayerCollisionMatrix;
    PhysicsMessageRecords m_Records;
    TriggerMessage* m_TriggerMessage;
    ContactMessage* m_ContactMessage;
    BrokenJointMessage* m_BrokenJointMessage;
    std::vector<Collider*> m_OverlapResults;
};

// Hits of the process's RaycastAll and CapsuleCastAll (each query refills its own).
std::vector<RaycastHitRecord>& GetRaycastAllResults();
std::vector<RaycastHitRecord>& GetCapsuleCastAllResults();
