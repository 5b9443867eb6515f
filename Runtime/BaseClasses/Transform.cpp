/*
 * Stores a local rotation, position and scale for each node of the object hierarchy and derives
 * world values by walking the parent links upwards. World matrices are cached per node; a change
 * passes through SendTransformChanged, which clears the cache of the node and its whole subtree
 * and tells the listeners, so new setters have to end there too. Each link is held twice, as
 * m_Father in the child and as an entry in the parent's m_Children, and SetParent and
 * CheckConsistency keep the two in step. A derived scale type travels with the matrices and lets
 * the code skip scale work where there is none. The end of the code finds transforms by
 * slash-separated names, transfers the fields and registers the class.
 */
#include "Runtime/BaseClasses/Transform.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messages.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Math/MathConstants.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // Differences below this count as equal, so a scale of (1.00005, 1, 1) is classed as kNoScale
    // and the matrices are then built without it.
    const float kScaleTolerance = 0.0001f;

    // Zero in place of an infinite reciprocal keeps inverse transforms finite on an axis that is
    // scaled flat.
    inline float InverseOrZero(float value)
    {
        return std::fabs(value) > kVectorEpsilon ? 1.0f / value : 0.0f;
    }

    // Works per axis: (2, 0, 4) gives (0.5, 0, 0.25). Points taken into local space through a
    // flattened axis therefore land at 0 on it.
    inline Vector3f InverseScaleSafe(const Vector3f& scale)
    {
        return Vector3f(InverseOrZero(scale.x), InverseOrZero(scale.y), InverseOrZero(scale.z));
    }

    // A component is not finite when its exponent bits are all set.
    inline float FiniteOrZero(float value)
    {
        // The test runs on the integer bits, so it does not depend on floating-point comparison
        // rules. The mask leaves out sign and mantissa, which makes both infinities and every NaN
        // match.
        UInt32 bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return (bits & 0x7F800000u) == 0x7F800000u ? 0.0f : value;
    }

    // Builds rotation * scale: each column is multiplied by its own axis' factor, so the scale
    // acts first, along the local axes.
    Matrix3x3f RotationAndScaleMatrix(const Quaternionf& rotation, const Vector3f& scale)
    {
        Matrix3x3f m;
        QuaternionToMatrix(rotation, m);
        for (int row = 0; row < 3; ++row)
        {
            m.Get(row, 0) *= scale.x;
            m.Get(row, 1) *= scale.y;
            m.Get(row, 2) *= scale.z;
        }
        return m;
    }

    // --- Hierarchy access for the game objects ---
    GameObject* ParentGameObjectOf(Component& component)
    {
        // The cast is unchecked: the three access functions must only be given a component that is
        // a Transform.
        Transform* parent = static_cast<Transform&>(component).GetParent();
        return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
    int ChildCountOf(Component& component)
    {
        return static_cast<Transform&>(component).GetChildrenCount();
    }
    GameObject* ChildGameObjectOf(Component& component, int index)
    {
        Transform* child = static_cast<Transform&>(component).GetOwnChild((size_t)index);
        return child != nullptr ? child->GetGameObjectPtr() : nullptr;
    }

    // Function table through which game object code walks the hierarchy. It has static storage, so
    // the address handed out by InitializeClass stays valid while the program runs.
    const TransformHierarchyAccess kHierarchyAccess = { &ParentGameObjectOf, &ChildCountOf, &ChildGameObjectOf };

    // Counts the nested FindRelativeTransformWithPath calls in progress. It is shared by the
    // relative and the absolute search, since each can call the other.
    int gPathSearchDepth = 0;

    // Pairs the increment with a decrement on each way out of the search, including the early
    // returns.
    struct PathSearchDepthScope
    {
        PathSearchDepthScope() { ++gPathSearchDepth; }
        ~PathSearchDepthScope() { --gPathSearchDepth; }
    };
}

Transform::Transform(MemLabelId label)
    : Component(label)
    , m_LocalRotation(0.0f, 0.0f, 0.0f, 1.0f)
    , m_LocalPosition(0.0f, 0.0f, 0.0f)
    , m_LocalScale(0.0f, 0.0f, 0.0f)
    , m_CachedMatrixType(0)
    , m_WorldMatrixValid(false)
    , m_HasChanged(false)
    , m_ScaleType(0)
    , m_HasChangeListeners(false)
{
    m_CachedWorldMatrix.SetIdentity();
}

Transform::~Transform()
{
    TransformComList().swap(m_Children);
}

const TransformHierarchyAccess& Transform::GetHierarchyAccess()
{
    return kHierarchyAccess;
}

// ---------------------------------------------------------------------------------------------
// Scale type

int Transform::ClassifyScale(const Vector3f& s)
{
    // Equal axes: (1,1,1) is kNoScale, (2,2,2) and (0,0,0) are kUniformScale. (-1,-1,-1) is
    // reported as non-uniform with the odd-negative bit, because it mirrors the object and a plain
    // uniform factor would hide that.
    const bool xy = std::fabs(s.x - s.y) < kScaleTolerance;
    const bool yz = std::fabs(s.y - s.z) < kScaleTolerance;
    if (xy && yz)
    {
        if (std::fabs(s.x - 1.0f) < kScaleTolerance)
            return kNoScale;
        return s.x >= 0.0f ? kUniformScale : (kNonUniformScale | kOddNegativeScale);
    }
    // The sign of the product tells whether an odd number of axes is negative: (-1,1,1) gives -1
    // and sets the odd bit, while (-1,-1,1) gives 1 and stays plain kNonUniformScale, two
    // mirrorings being a rotation.
    return s.x * s.y * s.z >= 0.0f ? kNonUniformScale : (kNonUniformScale | kOddNegativeScale);
}

// m_ScaleType is derived from m_LocalScale and decides whether matrices and inverse transforms
// apply the scale at all, so it has to be refreshed after the scale is written and before anything
// reads a matrix.
void Transform::RecalculateScaleType()
{
    m_ScaleType = (UInt8)ClassifyScale(m_LocalScale);
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    RecalculateScaleType();
    m_WorldMatrixValid = false;
    m_HasChanged = true;
    if (GetGameObjectPtr() != nullptr)
        SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged | kParentingChanged);
}

void Transform::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    if (mode & kDidLoadFromDisk)
        BreakLoadedParentCycle();
    // The cycle check comes first because walks along the parents need a chain that ends.
    InvalidateWorldMatrices();
    // Objects read from disk had their scale type set in Transfer and send no change message here;
    // the other modes do both now.
    if ((mode & kDidLoadFromDisk) == 0)
    {
        RecalculateScaleType();
        SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
    }
}

// A parent chain read from a file can loop (a transform that is its own ancestor); every walk
// up or down the hierarchy would then never end. Such a transform is made a root.
void Transform::BreakLoadedParentCycle()
{
    // A loop need not pass through this transform: with A under B, B under C and C under B, the
    // walk from A never meets A again. The step limit of 65536 ends that walk as well, and A is
    // then made a root.
    const int kMaxDepth = 1 << 16;
    int depth = 0;
    for (Transform* t = GetParent(); t != nullptr; t = t->GetParent())
    {
        if (t == this || ++depth > kMaxDepth)
        {
            ErrorStringObject("Transform hierarchy read from file loops back on itself; the transform is made a root", this);
            m_Father = LazyPPtr<Transform>();
            return;
        }
    }
}

void Transform::CheckConsistency()
{
    Super::CheckConsistency();

    // Non-finite parts are cleared before normalizing, as a single NaN would otherwise spread
    // through the length to all four components: (NaN, 0, 0, 1) becomes (0, 0, 0, 1).
    for (int i = 0; i < 4; ++i)
        m_LocalRotation[i] = FiniteOrZero(m_LocalRotation[i]);
    m_LocalPosition = Vector3f(FiniteOrZero(m_LocalPosition.x), FiniteOrZero(m_LocalPosition.y), FiniteOrZero(m_LocalPosition.z));
    m_LocalScale = Vector3f(FiniteOrZero(m_LocalScale.x), FiniteOrZero(m_LocalScale.y), FiniteOrZero(m_LocalScale.z));
    m_LocalRotation = NormalizeSafe(m_LocalRotation);

    // m_Father decides when the two sides of a link disagree. Here a father that does not list
    // this transform gets it appended; the loop below drops listed children that name another
    // father.
    Transform* father = GetParent();
    if (father != nullptr && father->FindChild(this) == father->GetChildrenCount())
    {
        LazyPPtr<Transform> self(this);
        father->m_Children.push_back(self);
    }

    // The index advances only when an entry is kept, since erasing moves the next entry into the
    // same slot.
    for (size_t i = 0; i < m_Children.size();)
    {
        const SInt32 childID = m_Children[i].GetInstanceID();
        Transform* child = IsObjectLoadedOrLoadable(childID) ? m_Children[i].Resolve() : nullptr;
        if (child == nullptr)
        {
            ErrorStringObject("CheckConsistency: Transform child can't be loaded", this);
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        if (child->GetParent() != this)
        {
            ErrorStringObject("CheckConsistency: Transform child has another parent", child);
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        ++i;
    }
}

// Reports whether the game object has a receiver for the transform message. The answer comes back
// through SupportedMessagesDidChange, which keeps it as a flag.
UInt32 Transform::GetSupportedMessages()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->HasReceiverForMessage(kTransformChanged))
        return GameObject::kHasOnTransformChangedListener;
    return 0;
}

void Transform::SupportedMessagesDidChange(int mask)
{
    // Kept as a flag so that SendTransformChanged can skip building and sending a message for each
    // node that nobody listens to.
    m_HasChangeListeners = (mask & GameObject::kHasOnTransformChangedListener) != 0;
}

// ---------------------------------------------------------------------------------------------
// Hierarchy

int Transform::FindChild(const Transform* child)
{
    // A missing child yields the list size, not -1, so callers compare the result with the
    // children count.
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (m_Children[i].Resolve() == child)
            return (int)i;
    return (int)m_Children.size();
}

Transform& Transform::GetRoot()
{
    Transform* root = this;
    while (Transform* parent = root->GetParent())
        root = parent;
    return *root;
}

int Transform::GetDepth()
{
    int depth = 0;
    for (Transform* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
        ++depth;
    return depth;
}

// True when candidate is the transform itself or one of its ancestors; the walk goes up from the
// first argument.
bool IsChildOrSameTransform(Transform& transform, Transform& candidate)
{
    for (Transform* t = &transform; t != nullptr; t = t->GetParent())
        if (t == &candidate)
            return true;
    return false;
}

// Edits the parent's list only. m_Father still names the old parent afterwards, so the caller has
// to set it next, as SetParent does.
void Transform::RemoveFromParent()
{
    Transform* parent = GetParent();
    if (parent == nullptr)
        return;
    TransformComList& siblings = parent->m_Children;
    // The last child is removed without a search and without moving its siblings; the loop below
    // keeps the order of the remaining ones.
    if (!siblings.empty() && siblings.back().Resolve() == this)
    {
        siblings.pop_back();
        return;
    }
    for (size_t i = 0; i < siblings.size(); ++i)
    {
        if (siblings[i].Resolve() == this)
        {
            siblings.erase(siblings.begin() + i);
            return;
        }
    }
}

bool Transform::SetParent(Transform* newParent, UInt32 options)
{
    GameObject* gameObject = GetGameObjectPtr();
    GameObject* newParentObject = newParent ? newParent->GetGameObjectPtr() : nullptr;
    // Objects being destroyed are refused without a log entry, as is a parent that would close a
    // loop; the activation and prefab cases are logged. Nothing has been changed when false is
    // returned.
    if ((gameObject && gameObject->IsDestroying()) || (newParentObject && newParentObject->IsDestroying()))
        return false;

    Transform* oldParent = GetParent();
    GameObject* oldParentObject = oldParent ? oldParent->GetGameObjectPtr() : nullptr;
    if ((oldParentObject && oldParentObject->IsActivating()) || (newParentObject && newParentObject->IsActivating()))
    {
        ErrorStringObject("Cannot change GameObject hierarchy while activating or deactivating the parent.", this);
        return false;
    }

    // Walking up from the new parent must not reach this transform. That covers both a descendant
    // and the transform itself as the new parent, either of which would make a chain without an
    // end.
    for (Transform* t = newParent; t != nullptr; t = t->GetParent())
        if (t == this)
            return false;

    if ((options & kAllowParentingFromPrefab) == 0 && (ResidesInPrefab() || (newParent && newParent->ResidesInPrefab())))
    {
        ErrorStringObject("Setting the parent of a transform which resides in a prefab is disabled to prevent data corruption.", this);
        return false;
    }

    // World values have to be read while the old parent is still linked; after the relinking the
    // same calls would answer for the new parent.
    const Vector3f worldPosition = GetPosition();
    const Quaternionf worldRotation = GetRotation();
    const Matrix3x3f worldRotationAndScale = GetWorldRotationAndScale();

    // Setting the current parent again is not a no-op: the transform moves to the end of the
    // sibling list.
    RemoveFromParent();
    if (newParent != nullptr)
        newParent->m_Children.push_back(LazyPPtr<Transform>(this));
    m_Father.SetObject(newParent);

    if (options & kWorldPositionStays)
    {
        // Rotation goes before scale, because SetWorldRotationAndScale works out the local scale
        // against the rotation already stored. Each of these setters sends its own change message,
        // so a listener sees intermediate states; the message with kParentingChanged comes last.
        SetRotation(worldRotation);
        SetPosition(worldPosition);
        SetWorldRotationAndScale(worldRotationAndScale);
        SendTransformChanged(kParentingChanged);
    }
    else
    {
        SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged | kParentingChanged);
    }

    // Listeners called above may have refilled caches, so the subtree's are dropped once more.
    InvalidateWorldMatrices();
    return true;
}

void Transform::SendMessageToHierarchy(const MessageIdentifier& message, MessagePayload& data)
{
    // A parent receives the message before its children. The child count is read again on each
    // turn, as a receiver may change the list.
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageAny(message, data);
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = GetOwnChild(i))
            child->SendMessageToHierarchy(message, data);
}

// ---------------------------------------------------------------------------------------------
// Local values

void Transform::SetLocalPosition(const Vector3f& position)
{
    m_LocalPosition = position;
    SendTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    m_LocalRotation = NormalizeSafe(rotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    m_LocalScale = scale;
    // Must precede the notification: a listener that asks for a matrix would otherwise get one
    // built with the old scale type.
    RecalculateScaleType();
    SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    SetLocalRotation(EulerToQuaternion(degrees * kDeg2Rad));
}

Vector3f Transform::GetLocalEulerAngles() const
{
    // Normalized again here because some setters, such as SetRotationUnnormalized, store the
    // rotation as given.
    return QuaternionToEuler(NormalizeSafe(m_LocalRotation)) * kRad2Deg;
}

void Transform::RotateAroundLocal(const Vector3f& localAxis, float radians)
{
    // An axis of almost no length has no direction to normalize, so the call changes nothing and
    // sends no message.
    if (SqrMagnitude(localAxis) <= kVectorEpsilon)
        return;
    const Quaternionf r = AxisAngleToQuaternion(Normalize(localAxis), radians);
    // Multiplying from the left turns about an axis given in the parent's space; RotateAround
    // multiplies from the right, since it has first brought its axis into this transform's own
    // space.
    m_LocalRotation = NormalizeSafe(r * m_LocalRotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::RotateAround(const Vector3f& worldAxis, float radians)
{
    const Vector3f localAxis = InverseTransformDirection(worldAxis);
    if (SqrMagnitude(localAxis) <= kVectorEpsilon)
        return;
    const Quaternionf r = AxisAngleToQuaternion(Normalize(localAxis), radians);
    m_LocalRotation = NormalizeSafe(m_LocalRotation * r);
    SendTransformChanged(kRotationChanged);
}

// ---------------------------------------------------------------------------------------------
// World values

Vector3f Transform::GetPosition() const
{
    // The running position is always in the space of t. Each step applies that ancestor's scale,
    // then rotation, then offset: local (1,0,0) under an unrotated parent at (5,0,0) with scale 2
    // gives 5 + 2 * 1 = 7 on x.
    Vector3f position = m_LocalPosition;
    for (const Transform* t = GetParentConst(); t != nullptr; t = t->GetParentConst())
        position = t->m_LocalPosition + RotateVectorByQuat(t->m_LocalRotation, Scale(t->m_LocalScale, position));
    return position;
}

Quaternionf Transform::GetRotation() const
{
    Quaternionf rotation = m_LocalRotation;
    for (const Transform* t = GetParentConst(); t != nullptr; t = t->GetParentConst())
        rotation = t->m_LocalRotation * rotation;
    return rotation;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    GetPositionRotationAndScaleType(position, rotation);
}

// Collects all three in a single walk up the hierarchy. The rotation is a product of quaternions
// only, so mirroring and shear show up in the returned type, not in the rotation.
int Transform::GetPositionRotationAndScaleType(Vector3f& position, Quaternionf& rotation) const
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    int type = m_ScaleType;
    for (const Transform* t = GetParentConst(); t != nullptr; t = t->GetParentConst())
    {
        position = t->m_LocalPosition + RotateVectorByQuat(t->m_LocalRotation, Scale(t->m_LocalScale, position));
        rotation = t->m_LocalRotation * rotation;
        type = CombineScaleTypes(t->m_ScaleType, type);
    }
    return type;
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    const Matrix3x3f local = RotationAndScaleMatrix(m_LocalRotation, m_LocalScale);
    const Transform* parent = GetParentConst();
    if (parent == nullptr)
        return local;
    return parent->GetWorldRotationAndScale() * local;
}

// Takes the world rotation out of the combined matrix. What remains is the scale, plus shear when
// a rotated child sits under a non-uniformly scaled ancestor.
Matrix3x3f Transform::GetWorldScale() const
{
    Matrix3x3f inverseRotation;
    QuaternionToMatrix(Conjugate(GetRotation()), inverseRotation);
    return inverseRotation * GetWorldRotationAndScale();
}

Vector3f Transform::GetWorldScaleLossy() const
{
    // Keeps the diagonal only, hence lossy. A child turned 45 degrees about z under a parent
    // scaled (2,1,1) reports (1.5, 1.5, 1), and the off-diagonal parts of size 0.5 are dropped.
    const Matrix3x3f scale = GetWorldScale();
    return Vector3f(scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2));
}

void Transform::SetPosition(const Vector3f& position)
{
    const Transform* parent = GetParentConst();
    // The reverse of GetPosition: under a parent at x = 5 with scale 2, a world x of 7 is stored
    // as (7 - 5) / 2 = 1.
    m_LocalPosition = parent != nullptr ? parent->InverseTransformPoint(position) : position;
    SendTransformChanged(kPositionChanged);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    const Transform* parent = GetParentConst();
    // The conjugate stands in for the inverse of the parent's world rotation, which is true for
    // unit quaternions only.
    const Quaternionf local = parent != nullptr ? Conjugate(parent->GetRotation()) * rotation : rotation;
    m_LocalRotation = NormalizeSafe(local);
    SendTransformChanged(kRotationChanged);
}

void Transform::SetRotationUnnormalized(const Quaternionf& rotation)
{
    const Transform* parent = GetParentConst();
    m_LocalRotation = parent != nullptr ? Conjugate(parent->GetRotation()) * rotation : rotation;
    SendTransformChanged(kRotationChanged);
}

void Transform::SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale)
{
    // The scale is set to one first, so that the matrix read next holds just the ancestors and the
    // local rotation. Its inverse times the target leaves the local scale: under an unrotated
    // parent of scale 4, a target of scale 2 gives 0.5.
    m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
    Matrix3x3f inverse = GetWorldRotationAndScale();
    inverse.Invert();
    const Matrix3x3f local = inverse * worldRotationAndScale;
    // Any shear in the off-diagonal elements cannot be held by three scale factors and is lost.
    m_LocalScale = Vector3f(local.Get(0, 0), local.Get(1, 1), local.Get(2, 2));
    RecalculateScaleType();
    SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    const Transform* parent = GetParentConst();
    if (parent != nullptr)
    {
        m_LocalPosition = parent->InverseTransformPoint(position);
        m_LocalRotation = Conjugate(parent->GetRotation()) * rotation;
    }
    else
    {
        m_LocalPosition = position;
        m_LocalRotation = rotation;
    }
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

// Writes the local values without clearing cached matrices, setting m_HasChanged or telling
// listeners. The caller has to send the change afterwards, as SetPositionAndRotationForPhysics
// does; until then cached world matrices show the old pose.
void Transform::SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation)
{
    const Transform* parent = GetParentConst();
    if (parent != nullptr)
    {
        m_LocalPosition = parent->InverseTransformPoint(position);
        m_LocalRotation = NormalizeSafe(Conjugate(parent->GetRotation()) * rotation);
    }
    else
    {
        m_LocalPosition = position;
        m_LocalRotation = NormalizeSafe(rotation);
    }
}

void Transform::SetPositionAndRotationForPhysics(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationSilently(position, rotation);
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::MoveLocalPointTo(const Vector3f& worldTarget, const Vector3f& localPoint)
{
    // Shifts the pivot by the distance the point is off: if localPoint now lies at x = 3 and the
    // target is 10, the position moves by 7. Rotation and scale stay as they are.
    SetPosition(GetPosition() + (worldTarget - TransformPoint(localPoint)));
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f p = point;
    for (const Transform* t = this; t != nullptr; t = t->GetParentConst())
        p = t->m_LocalPosition + RotateVectorByQuat(t->m_LocalRotation, Scale(t->m_LocalScale, p));
    return p;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    const Transform* parent = GetParentConst();
    // Recursion lets the root undo its part first. Each level then undoes offset, rotation and
    // scale, the reverse of the order in TransformPoint.
    Vector3f p = parent != nullptr ? parent->InverseTransformPoint(point) : point;
    p = RotateVectorByQuat(Conjugate(m_LocalRotation), p - m_LocalPosition);
    if (m_ScaleType != kNoScale)
        p = Scale(p, InverseScaleSafe(m_LocalScale));
    return p;
}

// Only the rotation is applied; position and scale have no effect, so the length is kept for unit
// rotations.
Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(Conjugate(GetRotation()), direction);
}

// ---------------------------------------------------------------------------------------------
// Matrices

int Transform::GetLocalMatrix(Matrix4x4f& out) const
{
    if (m_ScaleType != kNoScale)
        out.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    else
        out.SetTR(m_LocalPosition, m_LocalRotation);
    return m_ScaleType;
}

int Transform::CalculateWorldMatrixIterative(Matrix4x4f& out)
{
    // The chain up to the first ancestor with a valid cache (or the root), composed from the
    // top down so that the product is the same as the cached walk's.
    std::vector<Transform*, stl_allocator<Transform*, kMemTempAlloc> > chain;
    // Fills the cache of this transform alone; the ancestors gathered in the chain keep their
    // invalid flags. The heap-backed list has no depth limit, unlike the stack array in
    // GetCachedWorldMatrix.
    Transform* t = this;
    while (t != nullptr && !t->m_WorldMatrixValid)
    {
        chain.push_back(t);
        t = t->GetParent();
    }

    Matrix4x4f world;
    int type = 0;
    bool haveWorld = false;
    if (t != nullptr)
    {
        CopyMatrix4x4(&t->m_CachedWorldMatrix, &world);
        type = t->m_CachedMatrixType;
        haveWorld = true;
    }
    Matrix4x4f local;
    // The chain was gathered from the bottom up, so it is read backwards. Without a cached
    // ancestor the first entry is the root, whose local matrix already is its world matrix.
    for (size_t i = chain.size(); i-- > 0;)
    {
        const int localType = chain[i]->GetLocalMatrix(local);
        if (haveWorld)
        {
            MultiplyMatrices4x4(&world, &local, &world);
            type = CombineScaleTypes(type, localType);
        }
        else
        {
            CopyMatrix4x4(&local, &world);
            type = CombineScaleTypes(0, localType);
            haveWorld = true;
        }
    }

    CopyMatrix4x4(&world, &m_CachedWorldMatrix);
    m_CachedMatrixType = (UInt8)type;
    m_WorldMatrixValid = true;
    CopyMatrix4x4(&world, &out);
    return type;
}

// Returns the world matrix with its combined scale type and fills the cache of the ancestors it
// passes. A valid cache is used without looking further up, which holds only because each change
// clears the flags of the whole subtree.
int Transform::GetCachedWorldMatrix(Matrix4x4f& out)
{
    if (m_WorldMatrixValid)
    {
        CopyMatrix4x4(&m_CachedWorldMatrix, &out);
        return m_CachedMatrixType;
    }

    Transform* stack[kMaxCachedStackDepth];
    int count = 0;
    Transform* t = this;
    // Stops at the root, at a valid cache or when the array is full. With root R cached and A and
    // B below it invalid, a call on B stacks B and A and stops at R; the loop below then computes
    // A = R * local A and B = A * local B.
    while (t != nullptr && !t->m_WorldMatrixValid && count < kMaxCachedStackDepth)
    {
        stack[count++] = t;
        t = t->GetParent();
    }

    const Matrix4x4f* previous = nullptr;
    int previousType = 0;
    Matrix4x4f start;
    if (t != nullptr)
    {
        if (t->m_WorldMatrixValid)
        {
            previous = &t->m_CachedWorldMatrix;
            previousType = t->m_CachedMatrixType;
        }
        else
        {
            // The array is full and t is still invalid: the iterative version supplies the matrix
            // to start from, however deep the rest of the chain is.
            previousType = t->CalculateWorldMatrixIterative(start);
            previous = &start;
        }
    }

    Matrix4x4f local;
    for (int i = count - 1; i >= 0; --i)
    {
        Transform& current = *stack[i];
        const int localType = current.GetLocalMatrix(local);
        if (previous != nullptr)
        {
            MultiplyMatrices4x4(previous, &local, &current.m_CachedWorldMatrix);
            current.m_CachedMatrixType = (UInt8)CombineScaleTypes(previousType, localType);
        }
        else
        {
            CopyMatrix4x4(&local, &current.m_CachedWorldMatrix);
            current.m_CachedMatrixType = (UInt8)CombineScaleTypes(0, localType);
        }
        current.m_WorldMatrixValid = true;
        // Points into the cache just written, so the next lower level multiplies with it without
        // another copy.
        previous = &current.m_CachedWorldMatrix;
        previousType = current.m_CachedMatrixType;
    }

    CopyMatrix4x4(&m_CachedWorldMatrix, &out);
    return m_CachedMatrixType;
}

void Transform::GetWorldToLocalMatrix(Matrix4x4f& out) const
{
    Matrix4x4f m;
    // Builds inverse scale * inverse(translation, rotation). The scale is undone last, so it
    // multiplies whole rows, the translation column included.
    m.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_ScaleType != kNoScale)
    {
        const Vector3f inverse = InverseScaleSafe(m_LocalScale);
        for (int column = 0; column < 4; ++column)
        {
            m.Get(0, column) *= inverse.x;
            m.Get(1, column) *= inverse.y;
            m.Get(2, column) *= inverse.z;
        }
    }
    const Transform* parent = GetParentConst();
    if (parent != nullptr)
    {
        Matrix4x4f parentInverse;
        parent->GetWorldToLocalMatrix(parentInverse);
        // The parent's inverse stands on the right because a world point has to pass through the
        // ancestors' inverses first.
        MultiplyMatrices4x4(&m, &parentInverse, &out);
    }
    else
    {
        CopyMatrix4x4(&m, &out);
    }
}

void Transform::GetLocalToWorldMatrixNoScale(Matrix4x4f& out) const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    out.SetTR(position, rotation);
}

void Transform::GetWorldToLocalMatrixNoScale(Matrix4x4f& out) const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    out.SetTRInverse(position, rotation);
}

int Transform::GetWorldScaleMatrix(Matrix4x4f& out)
{
    Matrix4x4f world;
    const int type = GetCachedWorldMatrix(world);
    if (type & (kUniformScale | kNonUniformScale))
    {
        Vector3f position;
        Quaternionf rotation;
        GetPositionAndRotation(position, rotation);
        Matrix4x4f inverse;
        inverse.SetTRInverse(position, rotation);
        // Removing the world position and rotation leaves scale and shear. The translation would
        // be zero in exact arithmetic; clearing it drops the rounding left over.
        MultiplyMatrices4x4(&inverse, &world, &out);
        out.m_Data[12] = out.m_Data[13] = out.m_Data[14] = 0.0f;
    }
    else
    {
        out.SetIdentity();
    }
    return type;
}

int Transform::CalculateRenderMatrices(Matrix4x4f& world, Matrix4x4f& scaleOnly, float& uniformScale) const
{
    // Splits the world transform for rendering. Without non-uniform scale, world keeps its scale
    // and scaleOnly is the identity; otherwise world holds position and rotation only, scaleOnly
    // holds the rest and uniformScale is 1.
    int type = GetLocalMatrix(world);
    // Product of the x factors along the chain, which is the overall factor when all scales are
    // uniform: 2 under 3 gives 6.
    uniformScale = m_LocalScale.x;
    Matrix4x4f ancestorLocal;
    for (const Transform* t = GetParentConst(); t != nullptr; t = t->GetParentConst())
    {
        const int ancestorType = t->GetLocalMatrix(ancestorLocal);
        // Scale bits add up, while the odd-negative bit is toggled: a mirrored child under a
        // mirrored parent is not mirrored in the world.
        type = ((type | ancestorType) & (kUniformScale | kNonUniformScale)) | ((type ^ ancestorType) & kOddNegativeScale);
        MultiplyMatrices4x4(&ancestorLocal, &world, &world);
        uniformScale *= t->m_LocalScale.x;
    }
    // One non-uniform level makes the whole chain non-uniform, so the two bits are not reported
    // together.
    if (type & kNonUniformScale)
        type &= ~kUniformScale;

    if ((type & kNonUniformScale) == 0)
    {
        scaleOnly.SetIdentity();
        return type;
    }

    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f inverse;
    inverse.SetTRInverse(position, rotation);
    MultiplyMatrices4x4(&inverse, &world, &scaleOnly);
    scaleOnly.m_Data[12] = scaleOnly.m_Data[13] = scaleOnly.m_Data[14] = 0.0f;
    world.SetTR(position, rotation);
    uniformScale = 1.0f;
    return type;
}

// ---------------------------------------------------------------------------------------------
// Change notification

void Transform::SendTransformChanged(UInt32 mask)
{
    // Cleared before any message goes out, so that a listener asking for this transform's matrix
    // gets one with the new values.
    m_WorldMatrixValid = false;
    m_HasChanged = true;

    GameObject* gameObject = GetGameObjectPtr();
    if (m_HasChangeListeners && gameObject != nullptr)
    {
        MessagePayload data = MessagePayload::FromInt((int)mask);
        gameObject->SendMessageAny(kTransformChanged, data);
    }
    if ((mask & kParentingChanged) && gameObject != nullptr)
        gameObject->RefreshActivationAfterReparent();

    // By index: a listener may change the hierarchy.
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = GetOwnChild(i))
            child->SendTransformChanged(mask | kPositionChanged);
}

// Does the bookkeeping of SendTransformChanged for the subtree without messages or activation
// updates.
void Transform::InvalidateWorldMatrices()
{
    m_WorldMatrixValid = false;
    m_HasChanged = true;
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (Transform* child = GetOwnChild(i))
            child->InvalidateWorldMatrices();
}

// ---------------------------------------------------------------------------------------------
// Path search

Transform* FindRelativeTransformWithPath(Transform* transform, const char* path)
{
    PathSearchDepthScope depth;
    if (gPathSearchDepth > Transform::kMaxPathSearchDepth || transform == nullptr || path == nullptr)
        return nullptr;

    if (path[0] == '/')
        return FindTransformWithAbsolutePath(path);

    if (path[0] == '.' && path[1] == '.')
    {
        if (path[2] == '\0')
            return transform->GetParent();
        if (path[2] == '/')
        {
            Transform* parent = transform->GetParent();
            return parent != nullptr ? FindRelativeTransformWithPath(parent, path + 3) : nullptr;
        }
    }

    const char* end = std::strchr(path, '/');
    const size_t length = end != nullptr ? (size_t)(end - path) : std::strlen(path);

    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        if (child == nullptr)
            continue;
        const char* name = child->GetName();
        if (std::strlen(name) != length || std::strncmp(name, path, length) != 0)
            continue;
        if (end == nullptr)
            return child;
        if (Transform* found = FindRelativeTransformWithPath(child, end + 1))
            return found;
    }
    return nullptr;
}

namespace
{
    // What one active game object yields for the absolute search (null: go on with the next).
    Transform* MatchAbsolute(GameObject& gameObject, const char* path, bool rootOnly)
    {
        const char* name = gameObject.GetName();
        const size_t nameLength = std::strlen(name);
        if (std::strncmp(path, name, nameLength) != 0)
            return nullptr;
        Transform* transform = gameObject.QueryComponent<Transform>();
        if (transform == nullptr || (rootOnly && transform->GetParent() != nullptr))
            return nullptr;
        const char* rest = path + nameLength;
        if (*rest == '/')
            ++rest;
        if (*rest == '\0')
            return gameObject.IsActive() ? transform : nullptr;
        Transform* found = FindRelativeTransformWithPath(transform, rest);
        return gameObject.IsActive() ? found : nullptr;
    }
}

Transform* FindTransformWithAbsolutePath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const bool rootOnly = path[0] == '/';
    if (rootOnly)
        ++path;
    if (*path == '\0')
        return nullptr;

    GameObjectLists& lists = GetGameObjectLists();
    GameObjectList* order[2] = { &lists.tagged, &lists.untagged };
    for (GameObjectList* list : order)
    {
        for (GameObjectListNode* node = list->head.next; node != &list->head;)
        {
            GameObjectListNode* next = node->next;
            Transform* found = MatchAbsolute(*node->owner, path, rootOnly);
            if (found != nullptr)
                return found;
            node = next;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Serialization

template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", kDebugOnlyField | kVectorValue);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", kDebugOnlyField | kVectorValue);
    transfer.Transfer(m_LocalScale, "m_LocalScale", kDebugOnlyField | kVectorValue);
    if (!transfer.IsInMemoryCopy())
    {
        transfer.Transfer(m_Children, "m_Children", kHiddenField | kStrongReference | kGameObjectLink);
        transfer.Transfer(m_Father, "m_Father", kHiddenField | kGameObjectLink);
    }
    if constexpr (TransferFunction::IsReading())
        RecalculateScaleType();
}

IMPLEMENT_OBJECT_SERIALIZE(Transform)

// ---------------------------------------------------------------------------------------------
// Registration

Object* Transform::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<Transform>(label);
}

void Transform::RegisterClassRecord()
{
    RegisterClassWithBases(ClassID(Transform), sizeof(Transform), &Transform::CreateInstance);
}

void Transform::InitializeClass()
{
    SetTransformHierarchyAccess(&kHierarchyAccess);
}

void RegisterClass_Transform()
{
    RegisterClassCallbacks(ClassID(Transform), &Transform::RegisterClassRecord, &Transform::InitializeClass, nullptr, nullptr);
}
