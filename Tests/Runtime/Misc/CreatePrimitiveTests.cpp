/*
 * Checks what CreatePrimitive builds for each shape: the name, the components in order, and the
 * calls that set the mesh, the collider and the material. Recording functions take the place of
 * the mesh, physics and rendering entry points and write to the shared journal, which the tests
 * compare with the expected lines. The built-in resource table and the default material are
 * process-wide state, so the fixture resets both after each test. Component factories are
 * installed per test, which lets one test show what happens without them.
 */
#include "Runtime/Misc/CreatePrimitive.h"

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Meshes/MeshFilter.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Physics/CapsuleColliderEntryPoints.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Runtime/Misc/ResourceTestSupport.h"

#include <climits>

using ResourceTest::Journal;

// The entry points of the mesh, physics, rendering and material code, which this build does not
// contain: here they record their calls, so the tests see what the primitive asks of them.
void MeshFilterSetSharedMesh(Component& filter, int meshInstanceID)
{
    // The class name goes into the line, so a call made on the wrong component fails the
    // comparison. An ID of 0 is recorded like any other.
    Journal().push_back(std::string("set mesh ") + filter.GetClassName() + " " + std::to_string(meshInstanceID));
}

void CapsuleColliderSetHeight(Component& collider, float height)
{
    // std::to_string prints a float with six decimals, so a height of 2 reads 2.000000 in the
    // expected lines.
    Journal().push_back(std::string("set height ") + collider.GetClassName() + " " + std::to_string(height));
}

void RendererSetMaterialAt(Component& renderer, int materialInstanceID, int index)
{
    Journal().push_back(std::string("set material ") + renderer.GetClassName() + " " +
        std::to_string(materialInstanceID) + " at " + std::to_string(index));
}

namespace
{
    // Not owned here. It stays null unless a test sets it, and the test that does so hands the
    // material to the fixture.
    Object* gDefaultDiffuseMaterial = nullptr;
}

Object* GetDefaultDiffuseMaterial()
{
    return gDefaultDiffuseMaterial;
}

// The doubles fill the primitive set-up's slots as their owners would.
namespace
{
    // Initializing this constant is what registers the functions, before the tests run. The &&
    // chain stops at the first registration that returns false, leaving the later slots unfilled.
    const bool gPrimitiveStepsRegistered = RegisterPrimitiveSetMesh(&MeshFilterSetSharedMesh) &&
        RegisterPrimitiveSetCapsuleHeight(&CapsuleColliderSetHeight) &&
        RegisterPrimitiveDefaultMaterial(&GetDefaultDiffuseMaterial) && RegisterPrimitiveSetMaterial(&RendererSetMaterialAt);
}

namespace
{
    using namespace ResourceTest;

    // Passes null for the result list because only the returned count is used.
    int CountGameObjects() { return Object::FindAllDerivedObjects(ClassID(GameObject), nullptr, false); }

    // Keeps the order in which the object holds its components, so the tests check the order as
    // well as the set.
    std::vector<std::string> ComponentClasses(GameObject& gameObject)
    {
        std::vector<std::string> classes;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            classes.push_back(ClassIDToString(gameObject.GetComponentClassIDAtIndex(i)));
        return classes;
    }

    // What the set-up after adding the components did: everything from the mesh step on (the
    // entries before it come from adding the components).
    std::vector<std::string> SetupCalls()
    {
        const auto& journal = Journal();
        auto first = journal.begin();
        // rfind with position 0 can match only at the start, so this is a prefix test. If no mesh
        // step was recorded, the loop runs to the end and the result is empty.
        while (first != journal.end() && first->rfind("set mesh ", 0) != 0)
            ++first;
        return std::vector<std::string>(first, journal.end());
    }

    class CreatePrimitiveTest : public ResourceFixture
    {
    protected:
        void TearDown() override
        {
            // The process-wide table and pointer are reset before the base class tears down, so
            // the pointer does not outlive the material it refers to. Without the reset, the test
            // that expects neither mesh nor material would depend on which tests ran before it.
            GetBuiltinResourceManager().Clear();
            gDefaultDiffuseMaterial = nullptr;
            ResourceFixture::TearDown();
        }

        // Only tests that call this get working mesh filters, renderers and colliders; otherwise
        // CreatePrimitive reports those components and leaves them off.
        void InstallComponentCode()
        {
            factories.Component<ClassID(MeshFilter)>();
            factories.Component<ClassID(MeshRenderer)>();
            factories.Component<ClassID(SphereCollider)>();
            factories.Component<ClassID(CapsuleCollider)>();
            factories.Component<ClassID(BoxCollider)>();
            factories.Component<ClassID(MeshCollider)>();
        }

        GameObject* Create(int type)
        {
            // Null is a normal result for an unknown type, so only a real object is handed to the
            // fixture for clean-up.
            GameObject* gameObject = CreatePrimitive(type);
            if (gameObject != nullptr)
                Own(gameObject);
            return gameObject;
        }
    };

    TEST_F(CreatePrimitiveTest, UnknownTypesCreateNothing)
    {
        InstallComponentCode();
        ObjectModelTest::LogRecorder log;
        const int before = CountGameObjects();
        // 6 and -1 lie just outside the range of shapes, and the int limits catch a check that
        // overflows or tests only one end.
        for (int type : {6, -1, 100, INT_MIN, INT_MAX})
        {
            SCOPED_TRACE(type);
            EXPECT_EQ(Create(type), nullptr);
        }
        EXPECT_EQ(CountGameObjects(), before);
        EXPECT_TRUE(log.GetMessages().empty());
        EXPECT_TRUE(Journal().empty());
    }

    TEST_F(CreatePrimitiveTest, EachShapeGetsItsNameComponentsMeshColliderAndMaterial)
    {
        InstallComponentCode();
        // The built-in file with the primitive meshes, and the default material.
        factories.Asset<ClassID(Mesh)>();
        WriteAndForget("library/orvel default resources", "orvel default resources",
            {{MakeAsset(ClassID(Mesh), 1), 10207}, {MakeAsset(ClassID(Mesh), 2), 10208}, {MakeAsset(ClassID(Mesh), 3), 10206},
                {MakeAsset(ClassID(Mesh), 4), 10202}, {MakeAsset(ClassID(Mesh), 5), 10209}, {MakeAsset(ClassID(Mesh), 6), 10210}});
        manager->RemapPath("library/orvel default resources", folder / "orvel default resources");
        GetBuiltinResourceManager().InitializeResources();
        // This material exists only in memory and is not part of the file; the tests need nothing
        // from it but its instance ID.
        StandInAsset* material = MakeAsset(ClassID(Material), 0);
        Own(material);
        gDefaultDiffuseMaterial = material;
        const std::string materialCall = "set material MeshRenderer " + std::to_string(material->GetInstanceID()) + " at 0";
        // Builds the expected line from the capitalized path although the file is registered in
        // lower case; both give the same instance ID.
        auto meshCall = [&](SInt32 localID) {
            return "set mesh MeshFilter " +
                std::to_string(manager->GetInstanceIDFromPathAndLocalID("Library/orvel default resources", localID));
        };
        const std::vector<std::string> refit = {"reset ", "script reset ", "awake "};

        const struct
        {
            int type;
            const char* name;
            const char* collider;
            SInt32 meshLocalID;
            // The calls expected between the mesh step and the material step. The sphere has none,
            // the capsule and cylinder get a height, and the box and mesh colliders are reset and
            // awakened after the mesh is set.
            std::vector<std::string> colliderCalls;
        } cases[] = {
            {kPrimitiveSphere, "Sphere", "SphereCollider", 10207, {}},
            {kPrimitiveCapsule, "Capsule", "CapsuleCollider", 10208, {"set height CapsuleCollider 2.000000"}},
            {kPrimitiveCylinder, "Cylinder", "CapsuleCollider", 10206, {"set height CapsuleCollider 2.000000"}},
            {kPrimitiveCube, "Cube", "BoxCollider", 10202,
                {"reset BoxCollider", "script reset BoxCollider", "awake BoxCollider 0"}},
            {kPrimitivePlane, "Plane", "MeshCollider", 10209,
                {"reset MeshCollider", "script reset MeshCollider", "awake MeshCollider 0"}},
            {kPrimitiveQuad, "Quad", "MeshCollider", 10210,
                {"reset MeshCollider", "script reset MeshCollider", "awake MeshCollider 0"}},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            // The journal keeps growing across creations, so without this SetupCalls would start
            // at the previous shape's mesh step.
            Journal().clear();
            ObjectModelTest::LogRecorder log;
            GameObject* primitive = Create(c.type);
            ASSERT_NE(primitive, nullptr);
            EXPECT_STREQ(primitive->GetName(), c.name);
            EXPECT_TRUE(primitive->IsActive());
            EXPECT_EQ(ComponentClasses(*primitive),
                (std::vector<std::string>{"Transform", "MeshFilter", c.collider, "MeshRenderer"}));

            // For the cube this makes five lines: the mesh, the three box collider calls, then the
            // material.
            std::vector<std::string> expected = {meshCall(c.meshLocalID)};
            expected.insert(expected.end(), c.colliderCalls.begin(), c.colliderCalls.end());
            expected.push_back(materialCall);
            EXPECT_EQ(SetupCalls(), expected);
            EXPECT_TRUE(log.GetMessages().empty());
        }
    }

    TEST_F(CreatePrimitiveTest, WithoutTheBuiltinTableOrTheDefaultMaterialThePrimitiveHasNeither)
    {
        InstallComponentCode();
        ObjectModelTest::LogRecorder log;
        GameObject* cube = Create(kPrimitiveCube);
        ASSERT_NE(cube, nullptr);
        // The steps still run and pass 0 for the mesh and the material; neither absence is logged.
        EXPECT_EQ(SetupCalls(), (std::vector<std::string>{"set mesh MeshFilter 0", "reset BoxCollider",
                                    "script reset BoxCollider", "awake BoxCollider 0", "set material MeshRenderer 0 at 0"}));
        EXPECT_TRUE(log.GetMessages().empty());
    }

    TEST_F(CreatePrimitiveTest, ComponentsWithoutCodeAreReportedAndLeftOff)
    {
        // This build has no code for mesh filters, colliders or mesh renderers.
        GetBuiltinResourceManager().InitializeResources();
        for (int type = 0; type < kPrimitiveTypeCount; ++type)
        {
            SCOPED_TRACE(type);
            Journal().clear();
            ObjectModelTest::LogRecorder log;
            const int before = CountGameObjects();
            GameObject* primitive = Create(type);
            ASSERT_NE(primitive, nullptr);
            EXPECT_EQ(CountGameObjects(), before + 1);
            EXPECT_EQ(ComponentClasses(*primitive), std::vector<std::string>{"Transform"});
            // One report per component left off; no lookup of a mesh nobody could hold.
            EXPECT_EQ(log.CountContaining("MeshFilter"), 1);
            EXPECT_EQ(log.CountContaining("MeshRenderer"), 1);
            EXPECT_EQ(log.CountContaining("Collider"), 1);
            // The table is filled but has no file behind it, so a mesh lookup would add a message
            // of its own. Exactly three, one each for filter, collider and renderer, shows that
            // none was made.
            EXPECT_EQ(log.GetMessages().size(), 3u);
            EXPECT_TRUE(Journal().empty());
        }
        GameObject* cube = Create(kPrimitiveCube);
        ASSERT_NE(cube, nullptr);
        EXPECT_STREQ(cube->GetName(), "Cube");
    }
}
