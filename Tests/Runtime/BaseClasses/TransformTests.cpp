/*
 * Exercises Transform on small hierarchies: scale types, cached world matrices, re-parenting,
 * change messages, point conversion, path search, repair of damaged links and the binary form.
 * Node builds each game object and attaches it with option 0, so a child's local values are not
 * adjusted to its parent. Roots are noted by the fixture and destroyed with their children at
 * tear-down, so the tests free nothing themselves. The global environment registers the trace
 * component's class before the tests run, which Listen depends on.
 */
#include "Tests/Runtime/BaseClasses/TransformTestsSupport.h"

#include <cmath>

#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Tests/Common/NearMatchers.h"

using namespace TransformTest;

namespace
{
    ::testing::Environment* const gTransformEnvironment = ::testing::AddGlobalTestEnvironment(new TransformTest::Environment);

    class TransformTests : public TransformFixture
    {
    protected:
        // Puts a trace component on the transform's game object; the handler registered for its
        // class then stores the mask of each change message in masks. It is destroyed together
        // with the game object.
        TraceComponent* Listen(Transform* transform, const char* tag)
        {
            TraceComponent* trace = ProduceObject<TraceComponent>();
            trace->tag = tag;
            transform->GetGameObject().AttachComponent(*trace);
            return trace;
        }
    };

    // A quaternion and its negative are the same rotation, hence the absolute value. Both must
    // have unit length. The dot product is the cosine of half the angle between them, so 1e-4
    // still lets about 1.6 degrees through.
    void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual)
    {
        EXPECT_NEAR(1.0f, std::fabs(Dot(expected, actual)), 1e-4f);
    }
}

TEST_F(TransformTests, LocalScaleClassifiesIntoTheFourScaleTypes)
{
    struct Row { Vector3f scale; int type; };
    // The types are 0 for no scale, 1 for uniform, 2 for non-uniform, and 4 is added for a mirror.
    // A negative scale gives 2 + 4 = 6 even when its axes are equal, 1.00005 still counts as 1,
    // and an all-zero scale is uniform.
    const Row rows[] = {
        { Vector3f(1, 1, 1), 0 }, { Vector3f(1, 1.00005f, 1), 0 }, { Vector3f(2, 2, 2), 1 },
        { Vector3f(1, 2, 3), 2 }, { Vector3f(1, -2, 3), 6 }, { Vector3f(-1, -1, -1), 6 },
        { Vector3f(-1, -2, -3), 6 }, { Vector3f(0, 0, 0), 1 },
    };
    Transform* t = Node("Scaled");
    for (const Row& row : rows)
    {
        // One transform takes all rows in turn, so the type also has to follow each change of
        // scale.
        t->SetLocalScale(row.scale);
        EXPECT_EQ(row.type, t->GetScaleType()) << row.scale.x << " " << row.scale.y << " " << row.scale.z;
    }

    // Two mirrored members cancel the mirror bit of the chain.
    Transform* child = Node("Child", t);
    t->SetLocalScale(Vector3f(-1, -1, -1));
    child->SetLocalScale(Vector3f(-2, -2, -2));
    Matrix4x4f world;
    // Both members are type 6. The mirror bit 4 cancels but the non-uniform bit 2 stays, so the
    // chain is 2 although the combined scale is (2, 2, 2).
    EXPECT_EQ(2, child->GetCachedWorldMatrix(world));
    Vector3f p;
    Quaternionf q;
    EXPECT_EQ(2, child->GetPositionRotationAndScaleType(p, q));
}

TEST_F(TransformTests, CachedWorldMatrixOfADeepChainEqualsTheDirectProduct)
{
    // 40 levels: deeper than the walk's fixed stack, so the iterative start is used as well.
    std::vector<Transform*> chain;
    Transform* parent = nullptr;
    for (int i = 0; i < 40; ++i)
    {
        Transform* t = Node("Link", parent);
        t->SetLocalPosition(Vector3f(0.5f + i * 0.01f, -0.25f, 0.125f * (i % 3)));
        t->SetLocalRotation(EulerToQuaternion(Vector3f(0.01f * i, 0.02f, -0.015f * i)));
        // Links 3, 10, 17, 24, 31 and 38 are non-uniform, so the walk has to pass through mixed
        // scale types.
        t->SetLocalScale(i % 7 == 3 ? Vector3f(1.0f, 1.01f, 0.99f) : Vector3f(1.001f, 1.001f, 1.001f));
        chain.push_back(t);
        parent = t;
    }

    // The reference result: local matrices multiplied one by one from the root down, without the
    // cache. product is both an input and the output of each step, which relies on the kernel
    // allowing that overlap.
    auto directProduct = [&]() {
        Matrix4x4f product, local;
        chain[0]->GetLocalMatrix(product);
        for (size_t i = 1; i < chain.size(); ++i)
        {
            chain[i]->GetLocalMatrix(local);
            MultiplyMatrices4x4(&product, &local, &product);
        }
        return product;
    };

    Matrix4x4f cached;
    chain.back()->GetCachedWorldMatrix(cached);
    Matrix4x4f expected = directProduct();
    // The values are compared exactly, not nearly. This holds only while the cached walk
    // multiplies in the same order and with the same rounding as the reference.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected.m_Data[i], cached.m_Data[i]) << i;
    EXPECT_TRUE(chain.back()->IsWorldMatrixValid());
    // Reading the leaf also leaves valid matrices in the links above it.
    EXPECT_TRUE(chain[20]->IsWorldMatrixValid());

    // Moving the root invalidates the whole chain; a middle read then serves the leaf's walk.
    chain[0]->SetLocalPosition(Vector3f(10, 0, 0));
    EXPECT_FALSE(chain.back()->IsWorldMatrixValid());
    Matrix4x4f middle;
    // With link 25 valid again, only links 26 to 39 are left for the leaf's read. The result must
    // still equal the full product bit for bit.
    chain[25]->GetCachedWorldMatrix(middle);
    chain.back()->GetCachedWorldMatrix(cached);
    expected = directProduct();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected.m_Data[i], cached.m_Data[i]) << i;
    ExpectVector3Near(chain.back()->GetPosition(), cached.GetPosition(), 1e-3f);
}

TEST_F(TransformTests, SetParentRefusesCyclesAndMovesToTheEndOfTheSiblings)
{
    Transform* root = Node("Root");
    Transform* a = Node("A", root);
    Transform* b = Node("B", root);
    Transform* grandChild = Node("G", a);
    a->SetLocalPosition(Vector3f(1, 2, 3));

    // Three ways to close a loop: a transform under itself, under its child, and the root under
    // its grandchild.
    EXPECT_FALSE(a->SetParent(a));
    EXPECT_FALSE(a->SetParent(grandChild));
    EXPECT_FALSE(root->SetParent(grandChild));
    // A refused call must change nothing: the parent, the place among the siblings and the local
    // position are as before.
    EXPECT_EQ(root, a->GetParent());
    EXPECT_EQ(0, root->FindChild(a));
    ExpectVector3Near(Vector3f(1, 2, 3), a->GetLocalPosition(), 0.0f);

    // Setting the parent it already has is not skipped: A moves behind B.
    EXPECT_TRUE(a->SetParent(root));
    ASSERT_EQ(2, root->GetChildrenCount());
    EXPECT_EQ(b, root->GetChild(0));
    EXPECT_EQ(a, root->GetChild(1));
    // For a transform that is not a direct child the result is the number of children, here 2, and
    // not -1.
    EXPECT_EQ(2, root->FindChild(grandChild));
    // Depth counts the ancestors: Root 0, A 1, G 2.
    EXPECT_EQ(2, grandChild->GetDepth());
    EXPECT_EQ(root, &grandChild->GetRoot());
    EXPECT_TRUE(IsChildOrSameTransform(*grandChild, *root));
    EXPECT_FALSE(IsChildOrSameTransform(*root, *grandChild));

    // A destroyed game object cannot be re-parented.
    grandChild->GetGameObject().NotifyWillDestroy();
    EXPECT_FALSE(grandChild->SetParent(b));
    EXPECT_EQ(a, grandChild->GetParent());
}

TEST_F(TransformTests, ReparentingKeepsTheWorldPoseOrTheLocalValues)
{
    Transform* oldParent = Node("Old");
    oldParent->SetLocalPosition(Vector3f(1, 2, 3));
    oldParent->SetLocalRotation(EulerToQuaternion(Vector3f(0.3f, 0.2f, 0.1f)));
    oldParent->SetLocalScale(Vector3f(2, 2, 2));
    Transform* newParent = Node("New");
    newParent->SetLocalPosition(Vector3f(-4, 0, 1));
    newParent->SetLocalRotation(EulerToQuaternion(Vector3f(-0.5f, 1.0f, 0.25f)));
    newParent->SetLocalScale(Vector3f(0.5f, 0.5f, 0.5f));

    Transform* t = Node("T", oldParent);
    t->SetLocalPosition(Vector3f(0.5f, -1, 2));
    t->SetLocalRotation(EulerToQuaternion(Vector3f(0.1f, 0.7f, 0.0f)));
    t->SetLocalScale(Vector3f(3, 3, 3));

    // The world values are taken before the move, since SetParent without an option must keep them
    // by rewriting the local ones.
    const Vector3f position = t->GetPosition();
    const Quaternionf rotation = t->GetRotation();
    const Vector3f scale = t->GetWorldScaleLossy();
    ASSERT_TRUE(t->SetParent(newParent));
    ExpectVector3Near(position, t->GetPosition(), 1e-3f);
    ExpectSameRotation(rotation, t->GetRotation());
    ExpectVector3Near(scale, t->GetWorldScaleLossy(), 1e-3f);
    // The world scale is 2 * 3 = 6, and under a parent of scale 0.5 that takes a local scale of 6
    // / 0.5 = 12.
    ExpectVector3Near(Vector3f(12, 12, 12), t->GetLocalScale(), 1e-3f);

    // Without the option the local values stay.
    const Vector3f local = t->GetLocalPosition();
    ASSERT_TRUE(t->SetParent(nullptr, 0));
    // With no parent the local position is the world position, so the kept value can be compared
    // exactly.
    ExpectVector3Near(local, t->GetPosition(), 0.0f);
    EXPECT_EQ(nullptr, t->GetParent());
    EXPECT_EQ(0, newParent->GetChildrenCount());

    // Under a rotated, non-uniformly scaled parent only the diagonal of the scale survives.
    Transform* skewing = Node("Skew");
    // The parent's stretched axis is tilted against the child's axes. Cancelling it exactly would
    // need a shear, which three scale values cannot hold.
    skewing->SetLocalRotation(EulerToQuaternion(Vector3f(0, 0, 0.6f)));
    skewing->SetLocalScale(Vector3f(1, 3, 1));
    Transform* rotated = Node("R");
    rotated->SetLocalRotation(EulerToQuaternion(Vector3f(0, 0, 0.4f)));
    ASSERT_TRUE(rotated->SetParent(skewing));
    const Matrix3x3f worldRS = rotated->GetWorldRotationAndScale();
    // The rotation survives the move. The scale makes up for the parent only in part, so x leaves
    // 1 and the world matrix is no longer the plain rotation with cos(0.4) in its first element.
    ExpectSameRotation(EulerToQuaternion(Vector3f(0, 0, 0.4f)), rotated->GetRotation());
    EXPECT_NE(1.0f, rotated->GetLocalScale().x);
    EXPECT_GT(std::fabs(worldRS.Get(0, 0) - std::cos(0.4f)), 1e-3f);
}

TEST_F(TransformTests, ChangeMasksReachChildrenWithThePositionBitAdded)
{
    Transform* root = Node("Root");
    Transform* child = Node("Child", root);
    Transform* grandChild = Node("GrandChild", child);
    TraceComponent* rootTrace = Listen(root, "root");
    TraceComponent* childTrace = Listen(child, "child");
    TraceComponent* grandTrace = Listen(grandChild, "grand");
    // Without listeners the masks would stay empty and the rows below would test nothing.
    ASSERT_TRUE(root->HasChangeListeners());

    // own is the mask the changed transform receives, descendants the one for everything below it.
    // Turning the root sends 0x02 to itself but 0x02 | 0x01 = 0x03 further down, because a turned
    // parent also moves its children. The last row has no parent to leave, yet it still sends the
    // scale mask plus 0x20.
    struct Row { std::function<void()> change; int own; int descendants; };
    const Row rows[] = {
        { [&] { root->SetLocalScale(Vector3f(2, 2, 2)); }, 0x0B, 0x0B },
        { [&] { root->SetLocalRotation(Quaternionf(0, 0, 1, 1)); }, 0x02, 0x03 },
        { [&] { root->SetLocalPosition(Vector3f(1, 0, 0)); }, 0x01, 0x01 },
        { [&] { root->SetPosition(Vector3f(1, 1, 0)); }, 0x01, 0x01 },
        { [&] { root->RotateAroundLocal(Vector3f(0, 1, 0), 0.5f); }, 0x02, 0x03 },
        { [&] { root->SetPositionAndRotation(Vector3f(0, 0, 0), Quaternionf::identity()); }, 0x03, 0x03 },
        { [&] { root->SetParent(nullptr, 0); }, 0x2B, 0x2B },
    };
    for (const Row& row : rows)
    {
        // Emptied for each row, so comparing with a one-element list also proves that a change
        // sends one message. Setting position and rotation together gives a single 0x03.
        rootTrace->masks.clear();
        childTrace->masks.clear();
        grandTrace->masks.clear();
        child->SetHasChanged(false);
        row.change();
        EXPECT_EQ(std::vector<int>{ row.own }, rootTrace->masks);
        EXPECT_EQ(std::vector<int>{ row.descendants }, childTrace->masks);
        EXPECT_EQ(std::vector<int>{ row.descendants }, grandTrace->masks);
        EXPECT_TRUE(child->GetHasChanged());
        EXPECT_FALSE(grandChild->IsWorldMatrixValid());
    }

    // The silent setter sends nothing and leaves the cache alone.
    Matrix4x4f world;
    // The cache has to be filled first; only then can the last check show that the silent setter
    // left it valid. The matrix kept is the one from before the move, so a caller has to deal with
    // that itself.
    grandChild->GetCachedWorldMatrix(world);
    grandTrace->masks.clear();
    root->SetPositionAndRotationSilently(Vector3f(5, 5, 5), Quaternionf::identity());
    EXPECT_TRUE(grandTrace->masks.empty());
    EXPECT_TRUE(grandChild->IsWorldMatrixValid());
}

TEST_F(TransformTests, ReparentingUnderAnInactiveParentDeactivatesTheChild)
{
    // Node does not activate its game objects, so "Off" is inactive from the start and T has to be
    // activated by hand.
    Transform* inactiveParent = Node("Off");
    Transform* t = Node("T");
    t->GetGameObject().Activate();
    ASSERT_TRUE(t->GetGameObject().IsActive());
    ASSERT_TRUE(t->SetParent(inactiveParent));
    EXPECT_FALSE(t->GetGameObject().IsActive());
    // T is not activated a second time: its own setting outlasts the stay under an inactive parent
    // and takes effect once the parent is on.
    inactiveParent->GetGameObject().Activate();
    EXPECT_TRUE(t->GetGameObject().IsActive());
}

TEST_F(TransformTests, PointsAndDirectionsRoundTripAndZeroScaleStaysFinite)
{
    Transform* parent = Node("P");
    parent->SetLocalPosition(Vector3f(1, 2, 3));
    parent->SetLocalRotation(EulerToQuaternion(Vector3f(0.2f, -0.4f, 0.9f)));
    // With both a rotation and unequal scales above it, the order in which the inverse undoes the
    // steps matters, and a wrong order would miss the starting point.
    parent->SetLocalScale(Vector3f(2, 0.5f, 3));
    Transform* t = Node("T", parent);
    t->SetLocalPosition(Vector3f(-1, 0.5f, 4));
    t->SetLocalRotation(EulerToQuaternion(Vector3f(1.0f, 0.1f, 0.0f)));

    const Vector3f local(0.3f, -0.7f, 1.1f);
    const Vector3f world = t->TransformPoint(local);
    ExpectVector3Near(local, t->InverseTransformPoint(world), 1e-4f);
    Matrix4x4f toWorld, toLocal;
    t->GetCachedWorldMatrix(toWorld);
    t->GetWorldToLocalMatrix(toLocal);
    // The matrices must agree with the point functions in both directions.
    ExpectVector3Near(world, toWorld.MultiplyPoint3(local), 1e-4f);
    ExpectVector3Near(local, toLocal.MultiplyPoint3(world), 1e-4f);
    ExpectVector3Near(Vector3f(0, 0, 1), t->InverseTransformDirection(t->TransformDirection(Vector3f(0, 0, 1))), 1e-4f);

    // Moves the transform, not the point: afterwards its local point lies at the given world
    // position.
    t->MoveLocalPointTo(Vector3f(9, 9, 9), local);
    ExpectVector3Near(Vector3f(9, 9, 9), t->TransformPoint(local), 1e-3f);

    Transform* flat = Node("Flat");
    // The inverse would divide by the zero x scale. That axis gives 0 instead of an infinity, so
    // (5, 6, 7) becomes (0, 6, 7).
    flat->SetLocalScale(Vector3f(0, 1, 1));
    const Vector3f p = flat->InverseTransformPoint(Vector3f(5, 6, 7));
    EXPECT_EQ(0.0f, p.x);
    ExpectVector3Near(Vector3f(0, 6, 7), p, 0.0f);

    // A quaternion of length zero cannot be normalized, so the setter stores the identity.
    t->SetLocalRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(Quaternionf::identity(), t->GetLocalRotation());
    t->SetLocalEulerAngles(Vector3f(0, 90, 0));
    ExpectVector3Near(Vector3f(0, 90, 0), t->GetLocalEulerAngles(), 1e-3f);

    Matrix4x4f render, scaleOnly;
    float uniform = 0;
    // The type is 2 because of the parent's scale of (2, 0.5, 3). uniform starts at 0, so reading
    // 1 proves that the call wrote it.
    EXPECT_EQ(2, t->CalculateRenderMatrices(render, scaleOnly, uniform));
    EXPECT_EQ(1.0f, uniform);
    ExpectVector3Near(t->GetPosition(), render.GetPosition(), 1e-4f);
}

TEST_F(TransformTests, PathSearchFollowsNamesParentsAndBacktracks)
{
    Transform* root = Node("Root");
    // Two siblings share the name "a", and only the second has a child "b".
    Transform* firstA = Node("a", root);
    Node("c", firstA);
    Transform* secondA = Node("a", root);
    Transform* b = Node("b", secondA);
    Transform* dots = Node("..x", root);

    // There is nothing above the root, so going up from it finds nothing.
    EXPECT_EQ(nullptr, FindRelativeTransformWithPath(root, ".."));
    EXPECT_EQ(root, FindRelativeTransformWithPath(b, "../.."));
    // The first "a" has no "b", so the search must return and try the next sibling of that name.
    // With the path "a" alone, the first match is the answer.
    EXPECT_EQ(b, FindRelativeTransformWithPath(root, "a/b"));
    EXPECT_EQ(firstA, FindRelativeTransformWithPath(root, "a"));
    EXPECT_EQ(b, FindRelativeTransformWithPath(firstA, "../a/b"));
    // Only a part that is exactly ".." goes up; a name that merely begins with two dots is looked
    // up like any other.
    EXPECT_EQ(dots, FindRelativeTransformWithPath(root, "..x"));
    EXPECT_EQ(nullptr, FindRelativeTransformWithPath(root, "a/d"));

    root->GetGameObject().Activate();
    // The leading slash is optional. Only the root was activated by its own call, and b is still
    // found below it.
    EXPECT_EQ(b, FindTransformWithAbsolutePath("/Root/a/b"));
    EXPECT_EQ(b, FindTransformWithAbsolutePath("Root/a/b"));
    EXPECT_EQ(root, FindTransformWithAbsolutePath("/Root"));
    // The first name has to be that of a root, and "a" is a child.
    EXPECT_EQ(nullptr, FindTransformWithAbsolutePath("/a/b"));
    EXPECT_EQ(nullptr, FindTransformWithAbsolutePath("/"));
}

TEST_F(TransformTests, CheckConsistencyRepairsValuesAndDropsForeignChildren)
{
    Transform* t = Node("T");
    Transform* other = Node("Other");
    Transform* foreign = Node("Foreign", other);
    // The reference accessors write the fields directly, past the setters, which may correct a bad
    // value themselves as they do for a zero quaternion.
    t->GetLocalRotationRef() = Quaternionf(NAN, 0, 0, 1);
    t->GetLocalPositionRef() = Vector3f(INFINITY, 1, 2);
    t->GetChildrenInternal().push_back(LazyPPtr<Transform>(foreign));

    ObjectModelTest::LogRecorder log;
    t->CheckConsistency();
    EXPECT_EQ(Quaternionf::identity(), t->GetLocalRotation());
    // Only the infinite component becomes 0 and the other two stay, whereas the rotation is
    // replaced as a whole.
    ExpectVector3Near(Vector3f(0, 1, 2), t->GetLocalPosition(), 0.0f);
    EXPECT_EQ(0, t->GetChildrenCount());
    EXPECT_EQ(1, log.CountContaining("CheckConsistency: Transform child has another parent"));

    // A child whose parent forgot it is listed again.
    other->GetChildrenInternal().clear();
    // In both kinds of damage the child's parent link decides: a listed child that names another
    // parent is dropped, and a child missing from its parent's list is added back.
    foreign->CheckConsistency();
    EXPECT_EQ(0, other->FindChild(foreign));
}

TEST_F(TransformTests, LoadedParentCycleIsBrokenInsteadOfWalkedForever)
{
    // As a corrupt file can store them: a and b name each other as parent and child.
    Transform* a = Node("A");
    Transform* b = Node("B");
    // The internal setter is used because SetParent would refuse to close the loop.
    a->SetParentInternal(b);
    b->SetParentInternal(a);
    a->GetChildrenInternal().push_back(LazyPPtr<Transform>(b));
    b->GetChildrenInternal().push_back(LazyPPtr<Transform>(a));

    ObjectModelTest::LogRecorder log;
    // a is woken first, so it is the one that loses its parent and becomes the root. When b wakes
    // the loop is already gone, which is why there is only one message.
    a->AwakeAfterLoad(kDidLoadFromDisk);
    b->AwakeAfterLoad(kDidLoadFromDisk);
    EXPECT_EQ(1, log.CountContaining("loops back on itself"));
    EXPECT_EQ(nullptr, a->GetParent());
    EXPECT_EQ(a, b->GetParent());
    EXPECT_EQ(a, &b->GetRoot());
    // The stale entry in b's list is not followed.
    EXPECT_EQ(nullptr, b->GetOwnChild(0));
    // An entry counts only if the child names this transform as its parent: b does, while a no
    // longer has a parent.
    EXPECT_EQ(b, a->GetOwnChild(0));
    a->SetLocalPosition(Vector3f(1, 2, 3));
    ExpectVector3Near(Vector3f(1, 2, 3), b->GetPosition(), 0.0f);
}

TEST_F(TransformTests, BinaryFormStoresValuesAndLinksUnlessCopyingInMemory)
{
    Transform* parent = Node("P");
    Transform* t = Node("T", parent);
    Node("C1", t);
    Node("C2", t);
    t->SetLocalScale(Vector3f(2, 3, 4));

    // Writes t with the given flags into a fresh buffer, finishing the transfer before the bytes
    // are handed back.
    auto write = [&](UInt32 flags) {
        dynamic_array<UInt8> bytes;
        MemoryCacheWriter writer(bytes);
        BinaryWriteTransfer transfer(flags);
        transfer.SetCachedWriter(writer);
        t->TransferWrite(transfer);
        transfer.CompleteWriting();
        return bytes;
    };
    // Component link (8), rotation, position, scale (40), child count and two pairs (20), father (8).
    EXPECT_EQ(76u, write(0).size());
    // In-memory copies leave out every link.
    dynamic_array<UInt8> copy = write(kInMemoryObjectCopy);
    // Leaving out the links takes 8 + 20 + 8 = 36 bytes off the 76.
    ASSERT_EQ(40u, copy.size());
    float scale[3];
    // The scale follows the rotation of 16 bytes and the position of 12, so it starts at byte 28.
    std::memcpy(scale, copy.data() + 28, sizeof(scale));
    EXPECT_EQ(2.0f, scale[0]);
    EXPECT_EQ(4.0f, scale[2]);
}
