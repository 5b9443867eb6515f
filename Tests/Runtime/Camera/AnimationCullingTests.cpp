// Legacy animation against rendering: culling with real cameras (a component that animates only
// while one of its renderers is seen, the renderer scene's bounds test of the clip and user
// boxes) and the channels that animate a renderer's materials.

#include <gtest/gtest.h>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Runtime/Camera/SceneFixture.h"

#include <vector>

using namespace scenetest;

namespace
{
template<class T>
T* NewManagerObject()
{
    T* object = NewObjectWithLabel<T>(kMemAnimation);
    AllocateAndRegisterInstanceID(object);
    return object;
}

AnimationCurve Ramp(float v0, float v1)
{
    AnimationCurve curve;
    Keyframe a(0.0f, v0);
    Keyframe b(1.0f, v1);
    a.inSlope = a.outSlope = b.inSlope = b.outSlope = v1 - v0;
    curve.AddKey(a);
    curve.AddKey(b);
    return curve;
}

// A root far to the right of an orthographic camera (size 5 at z -10, looking along +z), with a
// child "Arm" whose local x a looping clip drives from 0 to 10 over one second, and a child
// "Body" with a renderer that moves with the root.
class AnimationCullingTest : public DeviceSceneTest
{
protected:
    void SetUp() override
    {
        DeviceSceneTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        manager = NewManagerObject<AnimationManager>();
        time = NewManagerObject<TimeManager>();
        time->ResetTime();
        SetManagerInContext(ManagerContext::kTimeManager, time);
        SetManagerInContext(ManagerContext::kAnimationManager, manager);
        camera = &NewCamera("Cam", Vector3f(0, 0, -10), 5.0f);
        Track(*camera->GetGameObjectPtr());
        root = &Track(*NewGameObjectWithTransform("Root"));
        arm = NewGameObjectWithTransform("Arm");
        arm->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>());
        MoveRoot(kAway);
        animation = static_cast<Animation*>(AddComponent(*root, ClassID(Animation)));
        ASSERT_NE(nullptr, animation);
        clip = NewManagerObject<AnimationClip>();
        clip->SetName("walk");
        clip->SetWrapMode(kWrapModeLoop);
        const AnimationCurve curve = Ramp(0.0f, 10.0f);
        clip->SetCurve(EngineString("Arm"), ClassID(Transform), 0, EngineString("m_LocalPosition.x"), &curve);
        animation->AddClip(*clip);
    }
    void TearDown() override
    {
        if (clip != nullptr)
        {
            DeactivateSceneObjects();
            DestroySingleObject(clip);
            SetManagerInContext(ManagerContext::kAnimationManager, nullptr);
            SetManagerInContext(ManagerContext::kTimeManager, nullptr);
            DestroySingleObject(manager);
            DestroySingleObject(time);
        }
        DeviceSceneTest::TearDown();
    }
    // The scene objects go before the managers they use.
    void DeactivateSceneObjects()
    {
        if (root != nullptr)
            Destroy(*root);
        root = nullptr;
    }
    GameObject& AddBody()
    {
        GameObject& body = NewRendererObject("Body", Vector3f(0, 0, 0), false);
        body.QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>());
        body.QueryComponent<Transform>()->SetLocalPosition(Vector3f(0, 0, 0));
        return body;
    }
    void MoveRoot(const Vector3f& position) { root->QueryComponent<Transform>()->SetPosition(position); }
    float ArmX() { return arm->QueryComponent<Transform>()->GetLocalPosition().x; }
    bool Animating() { return animation->GetAnimationManagerNode().IsInList(); }
    // The clock at t, then the manager's frame pass.
    void Step(double t)
    {
        time->SetTime(t);
        AnimationManagerUpdate();
    }

    static constexpr float kAwayX = 100.0f;
    const Vector3f kAway = Vector3f(kAwayX, 0, 0);
    Camera* camera = nullptr;
    AnimationManager* manager = nullptr;
    TimeManager* time = nullptr;
    GameObject* root = nullptr;
    GameObject* arm = nullptr;
    Animation* animation = nullptr;
    AnimationClip* clip = nullptr;
};
}

TEST_F(AnimationCullingTest, RendererCullingFreezesOffCameraAndCatchesUpWhenARendererIsSeen)
{
    GameObject& body = AddBody();
    ASSERT_TRUE(animation->Play(EngineString("walk"), Animation::kStopSameLayer));
    Step(0.1);
    EXPECT_NEAR(1.0f, ArmX(), 1e-3f);

    animation->SetAnimateOnlyIfVisible(true);
    ASSERT_EQ(1u, animation->GetVisibilityRenderers().size());
    EXPECT_EQ(&RendererOf(body), animation->GetVisibilityRenderers()[0]);
    EXPECT_FALSE(Animating()) << "no renderer has been seen yet";
    RunFrame();
    Step(0.3);
    EXPECT_FALSE(Animating());
    EXPECT_NEAR(1.0f, ArmX(), 1e-3f) << "off camera the pose must hold";

    // Into view: the frame that sees the renderer brings the pose to the present at once.
    MoveRoot(Vector3f(0, 0, 0));
    time->SetTime(0.5);
    RunFrame();
    EXPECT_TRUE(RendererOf(body).IsVisible());
    EXPECT_TRUE(Animating());
    EXPECT_NEAR(5.0f, ArmX(), 1e-3f);
    Step(0.6);
    EXPECT_NEAR(6.0f, ArmX(), 1e-3f);

    // Out of view again: the invisibility report of the next frame stops it.
    MoveRoot(kAway);
    RunFrame();
    RunFrame();
    EXPECT_FALSE(RendererOf(body).IsVisible());
    EXPECT_FALSE(Animating());
    Step(0.8);
    EXPECT_NEAR(6.0f, ArmX(), 1e-3f);

    // Back to always animate: at once in the lists, whatever the renderers say.
    animation->SetCullingType(Animation::kCulling_AlwaysAnimate);
    EXPECT_TRUE(animation->GetVisibilityRenderers().empty());
    EXPECT_TRUE(Animating());
}

TEST_F(AnimationCullingTest, AnyVisibleRendererKeepsItAnimatingAndADestroyedRendererIsDropped)
{
    GameObject& near = AddBody();
    GameObject& far = AddBody();
    far.QueryComponent<Transform>()->SetLocalPosition(Vector3f(-kAwayX, 0, 0));
    // Renderers of the hierarchy, the game object before its children, children in order.
    animation->Play(EngineString("walk"), Animation::kStopSameLayer);
    animation->SetAnimateOnlyIfVisible(true);
    ASSERT_EQ(2u, animation->GetVisibilityRenderers().size());
    EXPECT_EQ(&RendererOf(near), animation->GetVisibilityRenderers()[0]);
    EXPECT_EQ(&RendererOf(far), animation->GetVisibilityRenderers()[1]);

    // The root far right puts "far" at the origin: one renderer seen is enough.
    RunFrame();
    EXPECT_TRUE(RendererOf(far).IsVisible());
    EXPECT_FALSE(RendererOf(near).IsVisible());
    EXPECT_TRUE(Animating());

    // The seen renderer goes: visibility comes from the one left, which is off camera.
    DestroyObjectWithChecks(&RendererOf(far), true);
    ASSERT_EQ(1u, animation->GetVisibilityRenderers().size());
    EXPECT_EQ(&RendererOf(near), animation->GetVisibilityRenderers()[0]);
    EXPECT_FALSE(Animating());
}

TEST_F(AnimationCullingTest, UserAndClipBoundsAreTestedAgainstTheCameras)
{
    animation->Play(EngineString("walk"), Animation::kStopSameLayer);
    animation->SetLocalAABB(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
    EXPECT_EQ(Animation::kCulling_BasedOnUserBounds, animation->GetCullingType());
    EXPECT_TRUE(animation->IsInCullingList());
    RunFrame();
    RunFrame();
    EXPECT_FALSE(Animating()) << "the user box is off camera";
    Step(0.2);
    EXPECT_NEAR(0.0f, ArmX(), 1e-3f);

    MoveRoot(Vector3f(0, 0, 0));
    time->SetTime(0.4);
    RunFrame();
    EXPECT_TRUE(Animating());
    EXPECT_NEAR(4.0f, ArmX(), 1e-3f) << "seen by the camera it catches up in that frame";
    RunFrame();
    EXPECT_TRUE(Animating()) << "seen again, it stays";

    // A layer the camera does not draw is not seen.
    camera->SetCullingMask(~root->GetLayerMask());
    RunFrame();
    RunFrame();
    EXPECT_FALSE(Animating());
    camera->SetCullingMask(~0u);

    // Clip bounds: the clip has none, so an empty box at the object's position is tested.
    animation->SetCullingType(Animation::kCulling_BasedOnClipBounds);
    EXPECT_TRUE(animation->IsInCullingList());
    EXPECT_EQ(Vector3f(0, 0, 0), animation->GetLocalAABB().GetExtent());
    RunFrame();
    EXPECT_TRUE(Animating());
    MoveRoot(kAway);
    RunFrame();
    RunFrame();
    EXPECT_FALSE(Animating());

    // Leaving the bounds types leaves the scene's list.
    animation->SetCullingType(Animation::kCulling_BasedOnRenderers);
    EXPECT_FALSE(animation->IsInCullingList());
    animation->SetCullingType(Animation::kCulling_BasedOnUserBounds);
    EXPECT_TRUE(animation->IsInCullingList());
    animation->SetCullingType(Animation::kCulling_AlwaysAnimate);
    EXPECT_FALSE(animation->IsInCullingList());
    EXPECT_TRUE(Animating());
}

// Material channels: the attribute forms bind to the renderer's material slots, and sampling
// writes the renderer's own copy of a material, never the shared one.
TEST_F(AnimationCullingTest, MaterialAttributesBindToTheRenderersMaterialSlots)
{
    GameObject& body = AddBody();
    Transform& bodyTransform = *body.QueryComponent<Transform>();
    struct Case
    {
        const char* attribute;
        bool binds;
        UInt32 kind;
        UInt32 component;
        SInt32 materialIndex;
        const char* property;
    };
    const Case cases[] = {
        { "_Color.a", true, BoundCurve::kMaterialColor, 3, 0, "_Color" },
        { "_Color.r", true, BoundCurve::kMaterialColor, 0, 0, "_Color" },
        { "_Color.y", true, BoundCurve::kMaterialColor, 1, 0, "_Color" },
        { "_Glossiness", true, BoundCurve::kMaterialFloat, 0, 0, "_Glossiness" },
        { "[1]._MainTex.offset.y", true, BoundCurve::kMaterialVector, 3, 1, "_MainTex" },
        { "[1]._MainTex.offset.x", true, BoundCurve::kMaterialVector, 2, 1, "_MainTex" },
        { "[2]._MainTex.scale.x", true, BoundCurve::kMaterialVector, 0, 2, "_MainTex" },
        { "[0]._MainTex.scale.y", true, BoundCurve::kMaterialVector, 1, 0, "_MainTex" },
        { "_Color.red", false, 0, 0, 0, nullptr },
        { "_Color.q", false, 0, 0, 0, nullptr },
        { "[", false, 0, 0, 0, nullptr },
        { "[1]", false, 0, 0, 0, nullptr },
        { "[1].", false, 0, 0, 0, nullptr },
        { "[]._Color", false, 0, 0, 0, nullptr },
        { "[x]._Color", false, 0, 0, 0, nullptr },
        { "[99999999999]._Color", false, 0, 0, 0, nullptr },
        { "[-99999999999]._Color.a", false, 0, 0, 0, nullptr },
        { ".a", false, 0, 0, 0, nullptr },
        { "", false, 0, 0, 0, nullptr },
    };
    for (const Case& c : cases)
    {
        CurveID id;
        id.classID = ClassID(Material);
        id.attribute = c.attribute;
        BoundCurve bound;
        ASSERT_EQ(c.binds, GetAnimationBinder().BindCurve(id, bodyTransform, bound)) << c.attribute;
        if (!c.binds)
            continue;
        EXPECT_EQ(c.kind, bound.GetKind()) << c.attribute;
        EXPECT_EQ(c.component, bound.type >> 28) << c.attribute;
        EXPECT_EQ(UInt32(FastPropertyName(c.property).index), (bound.type >> 4) & 0x00FFFFFFu) << c.attribute;
        EXPECT_EQ(c.materialIndex, SInt32(reinterpret_cast<std::intptr_t>(bound.target))) << c.attribute;
        EXPECT_EQ(&RendererOf(body), bound.targetObject) << c.attribute;
    }
    // Without a renderer on the game object nothing binds.
    CurveID onArm;
    onArm.path = "Arm";
    onArm.classID = ClassID(Material);
    onArm.attribute = "_Color.a";
    BoundCurve bound;
    EXPECT_FALSE(GetAnimationBinder().BindCurve(onArm, *root->QueryComponent<Transform>(), bound));
    // A blend-shape attribute of a game object without a skinned renderer stays unbound too.
    CurveID blend;
    blend.path = "Body";
    blend.classID = ClassID(SkinnedMeshRenderer);
    blend.attribute = "blendShapeWeights[-1]";
    EXPECT_FALSE(GetAnimationBinder().BindCurve(blend, *root->QueryComponent<Transform>(), bound));
}

TEST_F(AnimationCullingTest, MaterialChannelsAnimateTheRenderersOwnCopy)
{
    Material* shared = NewManagerObject<Material>();
    ASSERT_NE(nullptr, shared);
    const FastPropertyName color("_Color");
    shared->SetColor(color, ColorRGBAf(1, 1, 1, 1));

    GameObject& body = AddBody();
    TestRenderer& renderer = RendererOf(body);
    renderer.SetMaterialCount(2);
    renderer.SetMaterialAt(PPtr<Material>(shared->GetInstanceID(), 0), 0);
    renderer.SetMaterialAt(PPtr<Material>(shared->GetInstanceID(), 0), 1);
    GameObject& other = Track(NewRendererObject("Other", Vector3f(0, 0, 0), false));
    RendererOf(other).SetMaterialCount(1);
    RendererOf(other).SetMaterialAt(PPtr<Material>(shared->GetInstanceID(), 0), 0);

    AnimationClip* fade = NewManagerObject<AnimationClip>();
    fade->SetName("fade");
    fade->SetWrapMode(kWrapModeLoop);
    const AnimationCurve down = Ramp(1.0f, 0.0f);
    const AnimationCurve up = Ramp(0.0f, 1.0f);
    fade->SetCurve(EngineString("Body"), ClassID(Material), 0, EngineString("_Color.a"), &down);
    fade->SetCurve(EngineString("Body"), ClassID(Material), 0, EngineString("[1]._Color.g"), &up);
    fade->SetCurve(EngineString("Body"), ClassID(Material), 0, EngineString("[5]._Color.g"), &up);
    fade->SetCurve(EngineString("Body"), ClassID(Material), 0, EngineString("[99999999999]._Color"), &up);
    fade->SetCurve(EngineString("Body"), ClassID(Material), 0, EngineString("_MainTex.offset.y"), &up);
    fade->SetCurve(EngineString("Body"), ClassID(Material), 0, EngineString("[1]._MainTex.scale.x"), &down);
    animation->AddClip(*fade);
    ASSERT_TRUE(animation->Play(EngineString("fade"), Animation::kStopAll));
    Step(0.25);

    // Beside the walk clip's channel three bind (the index beyond the materials too, which writes
    // nothing); each animated slot of the renderer has one bound-material entry.
    EXPECT_EQ(6u, animation->GetBoundCurves().size());
    Material* first = renderer.GetMaterial(0).GetObject();
    Material* second = renderer.GetMaterial(1).GetObject();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(shared, first);
    EXPECT_NE(shared, second);
    EXPECT_EQ(renderer.GetInstanceID(), first->GetInstanceOwner());
    EXPECT_NEAR(0.75f, first->GetColor(color).a, 1e-4f);
    EXPECT_NEAR(0.25f, second->GetColor(color).g, 1e-4f);
    EXPECT_EQ(1.0f, second->GetColor(color).a) << "each slot has its own copy";
    // Texture scale and offset components ("_MainTex_ST": scale x, y, offset x, y) of the same
    // copies.
    const FastPropertyName mainTexture("_MainTex");
    auto scaleOffset = [&](Material* material, int component) {
        const Tintcraft::PropertySheet* sheet = material->GetPropertySheet();
        const Tintcraft::PropertySheet::TexEnvEntry* entry = sheet != nullptr ? sheet->FindTexEnvEntry(mainTexture.index) : nullptr;
        return entry != nullptr ? entry->scaleOffset[component] : -1.0f;
    };
    EXPECT_NEAR(0.25f, scaleOffset(first, 3), 1e-4f);
    EXPECT_EQ(0.0f, scaleOffset(first, 2));
    EXPECT_EQ(1.0f, scaleOffset(first, 0));
    EXPECT_NEAR(0.75f, scaleOffset(second, 0), 1e-4f);
    EXPECT_EQ(1.0f, scaleOffset(second, 1));
    EXPECT_EQ(-1.0f, scaleOffset(shared, 3)) << "the shared material has no animated texture";
    EXPECT_EQ(2, renderer.GetMaterialCount()) << "an index beyond the materials adds none";
    // The shared material and the other renderer are untouched.
    EXPECT_EQ(1.0f, shared->GetColor(color).a);
    EXPECT_EQ(1.0f, shared->GetColor(color).g);
    EXPECT_EQ(shared, RendererOf(other).GetMaterial(0).GetObject());

    // Later frames write the same copies.
    Step(0.5);
    EXPECT_EQ(first, renderer.GetMaterial(0).GetObject());
    EXPECT_NEAR(0.5f, first->GetColor(color).a, 1e-4f);
    EXPECT_NEAR(0.5f, second->GetColor(color).g, 1e-4f);
    EXPECT_NEAR(0.5f, scaleOffset(first, 3), 1e-4f);
    EXPECT_NEAR(0.5f, scaleOffset(second, 0), 1e-4f);

    DeactivateSceneObjects();
    DestroySingleObject(fade);
    DestroySingleObject(first);
    DestroySingleObject(second);
    DestroySingleObject(shared);
}
