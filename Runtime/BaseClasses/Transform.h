#pragma once

// Transform: places a game object in space and links game objects into a hierarchy.
//
// A transform stores its rotation, position and scale relative to its parent, the ordered list
// of its children and a reference to its parent. World values are derived from the parent chain
// on demand; only the local-to-world matrix is cached, per transform, and recomputed from the
// nearest ancestor whose cache is still valid. Every change runs SendTransformChanged, which
// invalidates the caches of the transform and its descendants, sets their has-changed flags and,
// where a component listens, sends "OnTransformChanged" with the change mask (children receive
// the mask with kPositionChanged added).
//
// Children and parent are lazy references: a loaded transform holds instance IDs that are turned
// into pointers in place on first use. Main thread only; nothing is locked.

#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Transform : public Component
{
    DECLARE_OBJECT_CLASS(Transform, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<LazyPPtr<Transform>, stl_allocator<LazyPPtr<Transform>, kMemTransform> > TransformComList;

    // Change mask bits.
    enum
    {
        kPositionChanged = 0x01,
        kRotationChanged = 0x02,
        kScaleChanged = 0x08,
        kAnimatedChange = 0x10,     // set by the animation system; never set or tested here
        kParentingChanged = 0x20
    };

    // Scale-type bits (of the local scale and of combined chains).
    enum
    {
        kNoScale = 0,
        kUniformScale = 1 << 0,
        kNonUniformScale = 1 << 1,
        kOddNegativeScale = 1 << 2
    };

    // SetParent options.
    enum
    {
        kWorldPositionStays = 1 << 0,
        kAllowParentingFromPrefab = 1 << 2
    };

    enum { kMaxCachedStackDepth = 31, kMaxPathSearchDepth = 2000 };

    explicit Transform(MemLabelId label);
    ~Transform() override;

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void BreakLoadedParentCycle();
    void Reset() override;
    UInt32 GetSupportedMessages() override;
    void SupportedMessagesDidChange(int mask) override;

    // --- Hierarchy ---
    Transform* GetParent() { return m_Father.Resolve(); }
    bool SetParent(Transform* parent, UInt32 options = kWorldPositionStays);
    // Takes this transform out of its parent's children; the own father field stays.
    void RemoveFromParent();
    // Index of the child in the children array, or the child count when it is not one.
    int FindChild(const Transform* child);
    Transform* GetChild(int index) { return m_Children[index].Resolve(); }
    // The child at index when it names this transform as its parent; null for a stale entry
    // (a child list read from a file may disagree with the children's own parents).
    Transform* GetOwnChild(size_t index)
    {
        Transform* child = m_Children[index].Resolve();
        return child != nullptr && child->m_Father.GetInstanceID() == GetInstanceID() ? child : nullptr;
    }
    int GetChildrenCount() const { return (int)m_Children.size(); }
    Transform& GetRoot();
    int GetDepth();
    TransformComList& GetChildrenInternal() { return m_Children; }
    void SetParentInternal(Transform* parent) { m_Father.SetObject(parent); }
    // Game-object messages to this transform's game object, then to every descendant in order.
    void SendMessageToHierarchy(const MessageIdentifier& message, MessagePayload& data);

    // --- Local values ---
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalEulerAngles(const Vector3f& degrees);
    Vector3f GetLocalEulerAngles() const;
    void RotateAroundLocal(const Vector3f& localAxis, float radians);
    void RotateAround(const Vector3f& worldAxis, float radians);

    // Direct field access for the animation and physics write-backs; callers follow with
    // RecalculateScaleType and SendTransformChanged themselves.
    Vector3f& GetLocalPositionRef() { return m_LocalPosition; }
    Quaternionf& GetLocalRotationRef() { return m_LocalRotation; }
    Vector3f& GetLocalScaleRef() { return m_LocalScale; }

    // --- World values ---
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    // Also the combined scale type of the chain.
    int GetPositionRotationAndScaleType(Vector3f& position, Quaternionf& rotation) const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Matrix3x3f GetWorldScale() const;
    Vector3f GetWorldScaleLossy() const;

    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationUnnormalized(const Quaternionf& rotation);
    void SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationForPhysics(const Vector3f& position, const Quaternionf& rotation);
    // Sends nothing and leaves the cached matrix and both flags as they are.
    void SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation);
    void MoveLocalPointTo(const Vector3f& worldTarget, const Vector3f& localPoint);

    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;

    // --- Matrices (each returns a scale type where it says "type") ---
    int GetLocalMatrix(Matrix4x4f& out) const;
    int GetCachedWorldMatrix(Matrix4x4f& out);
    int GetLocalToWorldMatrix(Matrix4x4f& out) { return GetCachedWorldMatrix(out); }
    void GetWorldToLocalMatrix(Matrix4x4f& out) const;
    void GetLocalToWorldMatrixNoScale(Matrix4x4f& out) const;
    void GetWorldToLocalMatrixNoScale(Matrix4x4f& out) const;
    int GetWorldScaleMatrix(Matrix4x4f& out);
    int CalculateRenderMatrices(Matrix4x4f& world, Matrix4x4f& scaleOnly, float& uniformScale) const;

    // --- Change notification ---
    void SendTransformChanged(UInt32 mask);
    void InvalidateWorldMatrices();
    void RecalculateScaleType();
    int GetScaleType() const { return m_ScaleType; }
    bool GetHasChanged() const { return m_HasChanged; }
    void SetHasChanged(bool changed) { m_HasChanged = changed; }
    bool IsWorldMatrixValid() const { return m_WorldMatrixValid; }
    bool HasChangeListeners() const { return m_HasChangeListeners; }

    // Combined scale type of a child under a parent: OR of bits 0-1, XOR of the mirror bit, and
    // bit 0 dropped when bit 1 is set.
    static int CombineScaleTypes(int parentType, int childType)
    {
        int type = ((parentType | childType) & (kUniformScale | kNonUniformScale)) | ((parentType ^ childType) & kOddNegativeScale);
        if (type & kNonUniformScale)
            type &= ~kUniformScale;
        return type;
    }
    static int ClassifyScale(const Vector3f& scale);

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();
    // The hierarchy access game objects use to reach parents and children through transforms.
    static const struct TransformHierarchyAccess& GetHierarchyAccess();

private:
    int CalculateWorldMatrixIterative(Matrix4x4f& out);
    Transform* GetParentConst() const { return const_cast<LazyPPtr<Transform>&>(m_Father).Resolve(); }

    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    Matrix4x4f m_CachedWorldMatrix;
    UInt8 m_CachedMatrixType;
    bool m_WorldMatrixValid;
    bool m_HasChanged;
    UInt8 m_ScaleType;
    bool m_HasChangeListeners;
    TransformComList m_Children;
    LazyPPtr<Transform> m_Father;
};

// True when candidate is transform itself or one of its ancestors.
bool IsChildOrSameTransform(Transform& transform, Transform& candidate);

// Path searches by game-object names: "a/b/c" below t, ".." for the parent, and a leading '/'
// for a search from the roots of the active game objects.
Transform* FindRelativeTransformWithPath(Transform* transform, const char* path);
Transform* FindTransformWithAbsolutePath(const char* path);

void RegisterClass_Transform();
