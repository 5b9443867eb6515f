/*
 * Checks that sampling a clip at a given time writes its curves to a small hierarchy, and that
 * curve names resolve to the right transform channel. The fixture builds a root with one child,
 * "Arm", and an empty clip, which a test fills through Set before it samples. Paths are relative
 * to the sampled object: the empty path is the root itself.
 */
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/SampleAnimation.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Tests/Runtime/Animation/AnimationTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
class SampleAnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AnimationTest::EnsureEngineClasses();
        root = NewGameObjectWithTransform("Root");
        child = NewGameObjectWithTransform("Arm");
        child->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>());
        clip = AnimationTest::MakeObject<AnimationClip>();
    }
    void TearDown() override
    {
        // The child is not destroyed by name because it hangs under the root; the clip is outside
        // the hierarchy and needs its own call.
        DestroyObjectWithChecks(root, true);
        DestroySingleObject(clip);
    }
    // Callers pass the temporary that Ramp returns. It dies when the Set statement ends, so
    // SetCurve may not hold on to the pointer.
    void Set(const char* path, const char* attribute, const AnimationCurve& curve)
    {
        clip->SetCurve(EngineString(path), ClassID(Transform), 0, EngineString(attribute), &curve);
    }

    GameObject* root = nullptr;
    GameObject* child = nullptr;
    AnimationClip* clip = nullptr;
};
}

TEST_F(SampleAnimationTest, TransformChannelsTable)
{
    // A zero quaternion becomes the identity; x 0 -> 10 over 0..2 on the child; a missing path
    // is skipped while the others are written.
    Set("", "m_LocalRotation.x", AnimationTest::Ramp(0, 0, 2, 0));
    // Only x and w have curves, both constantly 0, so the sampled rotation has length zero and
    // cannot be normalised.
    Set("", "m_LocalRotation.w", AnimationTest::Ramp(0, 0, 2, 0));
    Set("Arm", "m_LocalPosition.x", AnimationTest::Ramp(0, 0, 2, 10));
    Set("Missing/Leg", "m_LocalScale.y", AnimationTest::Ramp(0, 3, 2, 3));
    Transform* armTransform = child->QueryComponent<Transform>();
    // A known scale, so that the 3 from the curve with the missing path would be noticed if it
    // landed on the arm.
    armTransform->SetLocalScale(Vector3f(1, 1, 1));

    SampleAnimation(*root, *clip, 0.5f, kWrapModeOnce);
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), root->QueryComponent<Transform>()->GetLocalRotation());
    // The ramp climbs 10 units in 2 s, 5 a second, so 0.5 s gives 2.5.
    EXPECT_NEAR(2.5f, armTransform->GetLocalPosition().x, 1e-4f);
    EXPECT_EQ(Vector3f(1, 1, 1), armTransform->GetLocalScale());

    // A loop at 1.25 L samples 0.25 L.
    SampleAnimation(*root, *clip, 2.5f, kWrapModeLoop);
    // The clip is 2 s long, so 2.5 s wraps to 0.5 s and gives 2.5 again; without the wrap the
    // ramp's end value of 10 would come out.
    EXPECT_NEAR(2.5f, armTransform->GetLocalPosition().x, 1e-4f);
    // Clamped beyond the end.
    SampleAnimation(*root, *clip, 9.0f, kWrapModeClampForever);
    EXPECT_NEAR(10.0f, armTransform->GetLocalPosition().x, 1e-4f);
}

TEST_F(SampleAnimationTest, BinderResolvesTransformsAndRefusesUnknownChannels)
{
    AnimationBinder& binder = GetAnimationBinder();
    Transform& transform = *root->QueryComponent<Transform>();
    struct Row
    {
        const char* path;
        int classID;
        const char* attribute;
        UInt32 kind;
    };
    // Transform attributes are named here without a component suffix, because a rotation, position
    // or scale binds as one channel. The refused rows cover a path that leads nowhere, an unknown
    // field, a camera property on an object made with just a transform, an index too large for 32
    // bits and a negative one.
    const Row rows[] = {
        {"", ClassID(Transform), "m_LocalRotation", BoundCurve::kRotation},
        {"Arm", ClassID(Transform), "m_LocalPosition", BoundCurve::kPosition},
        {"Arm", ClassID(Transform), "m_LocalScale", BoundCurve::kScale},
        {"Nowhere", ClassID(Transform), "m_LocalScale", BoundCurve::kUnbound},
        {"", ClassID(Transform), "m_NoSuchField", BoundCurve::kUnbound},
        {"", ClassID(Camera), "field of view", BoundCurve::kUnbound},
        {"", ClassID(Material), "[99999999999]._Color", BoundCurve::kUnbound},
        {"", ClassID(SkinnedMeshRenderer), "blendShapeWeights[-1]", BoundCurve::kUnbound},
    };
    for (const Row& row : rows)
    {
        CurveID id;
        id.path = row.path;
        id.classID = row.classID;
        id.attribute = row.attribute;
        // Made anew for each row, so a kind left by the row before cannot pass as this row's
        // result.
        BoundCurve bound;
        // The return value and the stored kind have to agree: a refused curve returns false and
        // also reads as kUnbound.
        EXPECT_EQ(row.kind != BoundCurve::kUnbound, binder.BindCurve(id, transform, bound)) << row.attribute;
        EXPECT_EQ(row.kind, bound.GetKind()) << row.attribute;
    }
}
