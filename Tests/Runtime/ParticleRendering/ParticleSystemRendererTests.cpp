/*
 * Exercises the particle renderer component, the sorting of particles by depth and age, and the
 * table of functions through which particle systems reach their renderer. The component tests
 * build systems in a ParticleTestScene, fetch or attach a renderer with AddRenderer, set it up,
 * and then run the step under test, such as CheckConsistency, AwakeAfterLoad or a write followed
 * by a read. The sorting tests need no scene and work on bare keys and particle stores. Expected
 * values are spelled out by hand, so a changed default, clamp or stored layout fails here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleUpperServices.h"
#include "Runtime/Particles/Rendering/ParticleSorting.h"
#include "Runtime/Particles/Rendering/ParticleSystemRendererComponent.h"
#include "Tests/Runtime/Particles/ParticleTestScene.h"
#include "Tests/Runtime/Serialize/SerializeTestUtility.h"

namespace
{
    // Non-finite inputs for the repair cases. NaN compares false with every number, so a test of
    // the form "below low or above high" does not catch it.
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();

    // Gives null when the system's own game object has no renderer, so a caller can use it both to
    // fetch one and to ask whether there is one to remove. The downcast relies on the query
    // matching the exact class ID.
    ParticleSystemRenderer* RendererOf(ParticleSystem& system)
    {
        return static_cast<ParticleSystemRenderer*>(
            system.GetGameObject().QueryComponentExactClassID(ClassID(ParticleSystemRenderer)));
    }

    // Reuses a renderer that is already there, so callers need not know whether the scene attached
    // one, and this helper does not add a second.
    ParticleSystemRenderer* AddRenderer(ParticleSystem& system)
    {
        if (ParticleSystemRenderer* existing = RendererOf(system))
            return existing;
        return static_cast<ParticleSystemRenderer*>(AddComponent(system.GetGameObject(), ClassID(ParticleSystemRenderer)));
    }

    // Tries every byte offset, since nothing here promises that a float lies at a multiple of
    // four. The match is on the bit pattern and the first hit wins, so the value searched for
    // should not occur earlier in the data.
    std::size_t FindFloat(const dynamic_array<UInt8>& buffer, float value)
    {
        // With the bound written as i + 4 <= size, a buffer shorter than four bytes skips the
        // loop; size - 4 would wrap around to a huge unsigned number.
        for (std::size_t i = 0; i + 4 <= buffer.size(); ++i)
            if (std::memcmp(buffer.data() + i, &value, 4) == 0)
                return i;
        return std::size_t(-1);
    }

    // A mesh with `vertexCount` vertices on a line and the given indices in one sub-mesh.
    Mesh* MakeMesh(std::uint32_t vertexCount, const std::vector<std::int32_t>& indices, int topology)
    {
        Mesh* mesh = NewObjectWithLabel<Mesh>(kMemDefault);
        AllocateAndRegisterInstanceID(mesh);
        std::vector<Vector3f> positions;
        // The y coordinate alternates between 0 and 1, so three consecutive vertices span an area
        // instead of collapsing into a line.
        for (std::uint32_t i = 0; i < vertexCount; ++i)
            positions.push_back(Vector3f(float(i), float(i % 2), 0.0f));
        mesh->SetVertices(positions.data(), vertexCount);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns a pointer.
        EXPECT_TRUE(mesh->SetTriangles(indices.data(), std::uint32_t(indices.size()), 0, topology));
        return mesh;
    }

    // Reads the settings before any setter has run. Four of these numbers return in the repair
    // test below: size 0.5, length scale 2, velocity scale 0 and normal direction 1 are what
    // non-finite input is replaced with.
    TEST(ParticleSystemRendererComponent, NewRendererHasTheDefaultSettings)
    {
        ParticleTestScene scene;
        ParticleSystem* system = scene.Make();
        ParticleSystemRenderer* renderer = AddRenderer(*system);
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->GetRendererType(), kRendererParticle);
        EXPECT_EQ(renderer->GetRenderMode(), kRenderBillboard);
        EXPECT_EQ(renderer->GetSortMode(), kSortNone);
        EXPECT_FLOAT_EQ(renderer->GetMaxParticleSize(), 0.5f);
        EXPECT_FLOAT_EQ(renderer->GetLengthScale(), 2.0f);
        EXPECT_FLOAT_EQ(renderer->GetNormalDirection(), 1.0f);
        EXPECT_FLOAT_EQ(renderer->GetVelocityScale(), 0.0f);
        EXPECT_FLOAT_EQ(renderer->GetCameraVelocityScale(), 0.0f);
        EXPECT_FLOAT_EQ(renderer->GetSortingFudge(), 0.0f);
        for (int slot = 0; slot < ParticleSystemRenderer::kMaxMeshes; ++slot)
            EXPECT_TRUE(renderer->GetMesh(slot).IsNull());
        EXPECT_EQ(renderer->GetCachedMeshCount(), 0);
    }

    // A finite size or normal out of range moves to the nearest bound, such as a normal of 1.5 to
    // 1 or a size of -1 to 0. A NaN or infinite value falls back to the field's default instead,
    // so an infinite size becomes 0.5. A mode or sort number outside its range becomes 0, not the
    // closest valid number: mode 5 gives 0 although mode 4 is kept.
    TEST(ParticleSystemRendererComponent, CheckConsistencyRepairsStoredSettings)
    {
        struct Case
        {
            const char* name;
            int mode;
            int sort;
            float maxSize, lengthScale, velocityScale, normal;
            int wantMode, wantSort;
            float wantMaxSize, wantLengthScale, wantVelocityScale, wantNormal;
        };
        const Case cases[] = {
            { "negative size, normal above one", 1, 1, -1.0f, 2.0f, 0.0f, 1.5f, 1, 1, 0.0f, 2.0f, 0.0f, 1.0f },
            { "normal below zero", 2, 3, 0.25f, 3.0f, 1.0f, -0.5f, 2, 3, 0.25f, 3.0f, 1.0f, 0.0f },
            { "mode above mesh", 5, 0, 0.5f, 2.0f, 0.0f, 0.5f, 0, 0, 0.5f, 2.0f, 0.0f, 0.5f },
            { "negative mode and sort", -3, 9, 0.5f, 2.0f, 0.0f, 0.5f, 0, 0, 0.5f, 2.0f, 0.0f, 0.5f },
            { "NaN normal and size", 4, 2, kNaN, 2.0f, 0.0f, kNaN, 4, 2, 0.5f, 2.0f, 0.0f, 1.0f },
            { "infinite scales", 1, 0, kInf, kInf, -kInf, 0.75f, 1, 0, 0.5f, 2.0f, 0.0f, 0.75f },
        };
        ParticleTestScene scene;
        // One renderer serves all the rows, so each row sets all six fields and nothing carries
        // over from the row before.
        ParticleSystemRenderer* renderer = AddRenderer(*scene.Make());
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            renderer->SetRenderMode(c.mode);
            renderer->SetSortMode(c.sort);
            renderer->SetMaxParticleSize(c.maxSize);
            renderer->SetLengthScale(c.lengthScale);
            renderer->SetVelocityScale(c.velocityScale);
            renderer->SetNormalDirection(c.normal);
            renderer->CheckConsistency();
            EXPECT_EQ(renderer->GetRenderMode(), c.wantMode);
            EXPECT_EQ(renderer->GetSortMode(), c.wantSort);
            EXPECT_FLOAT_EQ(renderer->GetMaxParticleSize(), c.wantMaxSize);
            EXPECT_FLOAT_EQ(renderer->GetLengthScale(), c.wantLengthScale);
            EXPECT_FLOAT_EQ(renderer->GetVelocityScale(), c.wantVelocityScale);
            EXPECT_FLOAT_EQ(renderer->GetNormalDirection(), c.wantNormal);
        }
    }

    // Pins the byte layout: the mode in four bytes, six floats in a fixed order, then the sort
    // mode. Reordering the fields in both the writer and the reader would still pass a round trip
    // but would misread renderers stored earlier, which is why the offsets are checked as well.
    TEST(ParticleSystemRendererComponent, StoredFormPutsTheSortModeAfterTheFloatsAndRoundTrips)
    {
        ParticleTestScene scene;
        ParticleSystemRenderer* source = AddRenderer(*scene.Make());
        source->SetRenderMode(kRenderStretched);
        // The six floats all differ, so swapped fields are noticed, and each is an exact binary
        // fraction, so the stored copies can be compared with plain equality.
        source->SetMaxParticleSize(0.125f);
        source->SetCameraVelocityScale(0.375f);
        source->SetVelocityScale(1.625f);
        source->SetLengthScale(3.25f);
        source->SetSortingFudge(7.5f);
        source->SetNormalDirection(0.625f);
        source->SetSortMode(kSortOldestFirst);
        dynamic_array<UInt8> bytes = WriteToBuffer(*source);
        // Searching for the first float gives an anchor that does not depend on how many bytes the
        // object stores ahead of these settings.
        const std::size_t first = FindFloat(bytes, 0.125f);
        ASSERT_NE(first, std::size_t(-1));
        // The mode is read from the four bytes before the anchor, so an anchor closer to the start
        // would make that read begin outside the buffer.
        ASSERT_GE(first, 4u);
        SInt32 mode = 0, sort = 0;
        std::memcpy(&mode, bytes.data() + first - 4, 4);
        // Six floats of four bytes each take 24 bytes, which puts the sort mode at first + 24.
        std::memcpy(&sort, bytes.data() + first + 24, 4);
        EXPECT_EQ(mode, kRenderStretched);
        EXPECT_EQ(sort, kSortOldestFirst);
        const float floats[] = { 0.125f, 0.375f, 1.625f, 3.25f, 7.5f, 0.625f };
        for (int i = 0; i < 6; ++i)
        {
            float stored = 0.0f;
            std::memcpy(&stored, bytes.data() + first + 4 * std::size_t(i), 4);
            EXPECT_EQ(stored, floats[i]) << "float " << i;
        }

        // The target belongs to a second system that still has its defaults, so the values checked
        // below come from the buffer. A result equal to the buffer's size shows that the reader
        // consumed as many bytes as the writer produced.
        ParticleSystemRenderer* target = AddRenderer(*scene.Make());
        EXPECT_EQ(ReadFromBuffer(*target, bytes), bytes.size());
        EXPECT_EQ(target->GetRenderMode(), kRenderStretched);
        EXPECT_EQ(target->GetSortMode(), kSortOldestFirst);
        EXPECT_FLOAT_EQ(target->GetCameraVelocityScale(), 0.375f);
        EXPECT_FLOAT_EQ(target->GetVelocityScale(), 1.625f);
        EXPECT_FLOAT_EQ(target->GetLengthScale(), 3.25f);
        EXPECT_FLOAT_EQ(target->GetSortingFudge(), 7.5f);
        EXPECT_FLOAT_EQ(target->GetNormalDirection(), 0.625f);
    }

    // The system reports the mode set on its renderer with no update step in between. The stretch
    // scales come through the same free function that the services table is expected to hold.
    TEST(ParticleSystemRendererComponent, SystemReadsItsModeAndStretchThroughTheRenderer)
    {
        ParticleTestScene scene;
        ParticleSystem* system = scene.Make();
        ParticleSystemRenderer* renderer = AddRenderer(*system);
        renderer->SetRenderMode(kRenderVertical);
        EXPECT_EQ(system->GetRenderMode(), kRenderVertical);
        renderer->SetVelocityScale(0.5f);
        renderer->SetLengthScale(4.0f);
        float velocityScale = 0.0f, lengthScale = 0.0f;
        ParticleSystemRendererGetStretchScales(*renderer, &velocityScale, &lengthScale);
        EXPECT_FLOAT_EQ(velocityScale, 0.5f);
        EXPECT_FLOAT_EQ(lengthScale, 4.0f);
    }

    TEST(ParticleSystemRendererComponent, MeshCachePacksUsableMeshesAndForgetsDestroyedOnes)
    {
        ParticleTestScene scene;
        ParticleSystemRenderer* renderer = AddRenderer(*scene.Make());
        Mesh* quad = MakeMesh(4, { 0, 1, 2, 2, 1, 3 }, kPrimitiveTriangles);
        // A strip whose middle triangles are degenerate: only the first and the last remain, the
        // last (odd) one with its winding flipped.
        Mesh* strip = MakeMesh(5, { 0, 1, 2, 2, 3, 4 }, kPrimitiveTriangleStrip);
        // Slots 0 and 2 stay empty, so the two meshes land in cache entries 0 and 1. A cache index
        // is therefore not a slot number.
        renderer->SetMesh(1, PPtr<Mesh>(quad));
        renderer->SetMesh(3, PPtr<Mesh>(strip));
        renderer->AwakeAfterLoad(kDefaultAwakeFromLoad);
        ASSERT_EQ(renderer->GetCachedMeshCount(), 2);
        EXPECT_EQ(renderer->GetCachedMesh(0), quad);
        EXPECT_EQ(renderer->GetCachedMesh(1), strip);
        const dynamic_array<UInt16>& quadIndices = renderer->GetCachedMeshIndices(0);
        // The extra parentheses around the expected vector stop the preprocessor from splitting
        // the braces at their commas into separate macro arguments.
        EXPECT_EQ(std::vector<UInt16>(quadIndices.begin(), quadIndices.end()), (std::vector<UInt16>{ 0, 1, 2, 2, 1, 3 }));
        // The strip 0 1 2 2 3 4 gives 0 1 2 at position 0, then 1 2 2 and 2 2 3, which repeat an
        // index and are dropped, then 2 3 4 at position 3, which is odd and becomes 3 2 4.
        const dynamic_array<UInt16>& stripIndices = renderer->GetCachedMeshIndices(1);
        EXPECT_EQ(std::vector<UInt16>(stripIndices.begin(), stripIndices.end()),
            (std::vector<UInt16>{ 0, 1, 2, 3, 2, 4 }));

        // Destroying a cached mesh turns its entry into null without moving the others, so the
        // strip stays at index 1. Code walking the cache has to check each entry, because the
        // count alone does not show that a mesh is still alive.
        DestroySingleObject(quad);
        EXPECT_EQ(renderer->GetCachedMesh(0), nullptr) << "a destroyed mesh must not be drawn";
        EXPECT_EQ(renderer->GetCachedMesh(1), strip);
        DestroySingleObject(strip);
        EXPECT_EQ(renderer->GetCachedMesh(1), nullptr);
    }

    // Every window of three indices is a candidate triangle. One that repeats an index is dropped,
    // and one at an odd position has its first two indices swapped. In 0 1 2 2 5 5 6 7 the windows
    // at positions 1 to 4 all repeat an index, and 5 6 7 at position 5 comes out as 6 5 7.
    TEST(ParticleSystemRendererComponent, StripsKeepTheirNonDegenerateTrianglesFacingOneWay)
    {
        struct Case
        {
            std::vector<std::int32_t> strip;
            std::vector<std::int32_t> triangles;
        };
        const Case cases[] = {
            { {}, {} },
            { { 0, 1 }, {} },
            { { 0, 1, 2 }, { 0, 1, 2 } },
            { { 0, 1, 2, 3 }, { 0, 1, 2, 2, 1, 3 } },
            { { 0, 1, 2, 2, 5, 5, 6, 7 }, { 0, 1, 2, 6, 5, 7 } },
            { { 0, 1, 2, 2, 5, 6 }, { 0, 1, 2, 5, 2, 6 } },
            { { 4, 4, 4 }, {} },
        };
        for (const Case& c : cases)
        {
            // The leftover 99 shows that the output is replaced, even by an empty result, rather
            // than appended to.
            std::vector<std::int32_t> out{ 99 };
            ParticleStripToTriangles(c.strip, out);
            EXPECT_EQ(out, c.triangles) << "strip of " << c.strip.size();
        }
    }

    TEST(ParticleSystemRendererComponent, ParentRendererCountsItsRendererlessChildrenOnly)
    {
        ParticleTestScene scene;
        ParticleSystem* parent = scene.Make(particletest::Quiet);
        ParticleSystem* child = scene.Make(particletest::Quiet);
        ParticleSystem* grandchild = scene.Make(particletest::Quiet);
        AddRenderer(*parent);
        child->GetGameObject().QueryComponent<Transform>()->SetParent(parent->GetGameObject().QueryComponent<Transform>());
        grandchild->GetGameObject().QueryComponent<Transform>()->SetParent(child->GetGameObject().QueryComponent<Transform>());
        // Destroying the parent takes the children with it.
        scene.Forget(&child->GetGameObject());
        scene.Forget(&grandchild->GetGameObject());
        // Whatever renderers the two lower systems were given must go, so that the parent's is the
        // only one in the hierarchy for the first count.
        if (ParticleSystemRenderer* own = RendererOf(*child))
            DestroyObjectWithChecks(own, true);
        if (ParticleSystemRenderer* own = RendererOf(*grandchild))
            DestroyObjectWithChecks(own, true);
        // Three different amounts let a sum tell which systems were counted: 15 is all three, 12
        // is child and grandchild, 3 is the parent alone.
        parent->Emit(3);
        child->Emit(5);
        grandchild->Emit(7);
        ASSERT_EQ(parent->GetParticleCount() + child->GetParticleCount() + grandchild->GetParticleCount(), 15);
        EXPECT_EQ(ParticleSystemRenderer::CountRenderedParticles(*parent, true), 15);

        // With its own renderer the child leaves the parent's count and takes the grandchild
        // along, since the grandchild has none and belongs to the nearest renderer above it: 5 + 7
        // = 12.
        AddRenderer(*child);
        EXPECT_EQ(ParticleSystemRenderer::CountRenderedParticles(*parent, true), 3) << "the child's subtree left";
        EXPECT_EQ(ParticleSystemRenderer::CountRenderedParticles(*child, true), 12);

        // The flag spreads over the same group as the count, from the child down to the
        // rendererless grandchild, and does not climb to the parent.
        ParticleSystemRenderer::EnableAxisOfRotation(*child, true);
        EXPECT_TRUE(child->GetParticlesStore().usesAxisOfRotation);
        EXPECT_TRUE(grandchild->GetParticlesStore().usesAxisOfRotation);
        EXPECT_FALSE(parent->GetParticlesStore().usesAxisOfRotation);
    }

    TEST(ParticleSystemRendererComponent, RotatedWorldSpaceSystemBoundsComeBackToTheWorldBox)
    {
        ParticleTestScene scene;
        // With moveWithTransform off the bounds are in world space while the renderer keeps a
        // local box, so the transform has to be undone on the way in. The nonzero position also
        // exposes a translation applied in one direction only.
        ParticleSystem* system = scene.Make([](ParticleSystem& s) {
            particletest::Quiet(s);
            s.GetReadOnlyState().moveWithTransform = false;
        }, Vector3f(1.0f, 2.0f, 3.0f));
        ParticleSystemRenderer* renderer = AddRenderer(*system);
        Transform* transform = system->GetGameObject().QueryComponent<Transform>();
        transform->SetRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 1.5707964f));
        ParticleSystemState& state = system->GetState();
        // The box is written straight into the state, so its limits are known exactly and do not
        // depend on a simulation step.
        state.minBounds = Vector3f(4.0f, -1.0f, 2.0f);
        state.maxBounds = Vector3f(8.0f, 1.0f, 3.0f);
        ParticleSystemRendererSetLocalBounds(*renderer, system->GetBounds());

        const AABB local = renderer->GetLocalAABB();
        // x and z swap under a quarter turn about y: a 4 x 2 x 1 box becomes 1 x 2 x 4 locally.
        EXPECT_NEAR(local.GetExtent().x, 0.5f, 1e-5f);
        EXPECT_NEAR(local.GetExtent().y, 1.0f, 1e-5f);
        EXPECT_NEAR(local.GetExtent().z, 2.0f, 1e-5f);
        // After a quarter turn the box still lines up with the axes, so going back to world space
        // restores the original limits. At another angle the enclosing box would grow and these
        // checks would not hold.
        const AABB world = renderer->GetWorldAABB();
        EXPECT_NEAR(world.GetMin().x, 4.0f, 1e-4f);
        EXPECT_NEAR(world.GetMax().x, 8.0f, 1e-4f);
        EXPECT_NEAR(world.GetMin().y, -1.0f, 1e-4f);
        EXPECT_NEAR(world.GetMax().y, 1.0f, 1e-4f);
        EXPECT_NEAR(world.GetMin().z, 2.0f, 1e-4f);
        EXPECT_NEAR(world.GetMax().z, 3.0f, 1e-4f);
    }
}

namespace
{
    // The ordinary keys are the value times 40000, so 1.5 gives 60000. At that scale anything
    // beyond about 53687 no longer fits in 32 bits, and converting such a float to an integer is
    // undefined in C++, hence the clamp to the limits. NaN has no place in an order and gets the
    // fixed key 0.
    TEST(ParticleSorting, KeysClampInsteadOfOverflowing)
    {
        EXPECT_EQ(ParticleSortKey(1.5f), 60000);
        EXPECT_EQ(ParticleSortKey(-2.0f), -80000);
        EXPECT_EQ(ParticleSortKey(1.0e8f), std::numeric_limits<std::int32_t>::max());
        EXPECT_EQ(ParticleSortKey(-1.0e8f), std::numeric_limits<std::int32_t>::min());
        EXPECT_EQ(ParticleSortKey(std::numeric_limits<float>::infinity()), std::numeric_limits<std::int32_t>::max());
        EXPECT_EQ(ParticleSortKey(std::numeric_limits<float>::quiet_NaN()), 0);
    }

    // Five particles with distinct depths (z) and ages; every attribute must travel with its particle.
    struct SortCase
    {
        int mode;
        std::vector<float> expectedZ;
    };

    // By distance the most negative z comes first, so drawing goes from far to near. Youngest
    // first follows the ages 0.1, 0.3, 0.5, 0.7, 0.9, which are the depths -5, -2, -1, -4, -3.
    // kSortNone must leave the order as it was.
    TEST(ParticleSorting, ReordersTheStoreWholeParticlesAtATime)
    {
        // z: depth in camera space (identity view); age = startLifetime - lifetime.
        const float zs[] = { -1.0f, -5.0f, -3.0f, -2.0f, -4.0f };
        const float ages[] = { 0.5f, 0.1f, 0.9f, 0.3f, 0.7f };
        const SortCase cases[] = {
            { kSortByDistance, { -5.0f, -4.0f, -3.0f, -2.0f, -1.0f } },
            { kSortYoungestFirst, { -5.0f, -2.0f, -1.0f, -4.0f, -3.0f } },
            { kSortOldestFirst, { -3.0f, -4.0f, -1.0f, -2.0f, -5.0f } },
            { kSortNone, { -1.0f, -5.0f, -3.0f, -2.0f, -4.0f } },
        };
        for (const SortCase& c : cases)
        {
            SCOPED_TRACE(c.mode);
            // Sorting works in place, so each mode starts from a freshly filled store.
            ParticleSystemParticles particles;
            particles.array_resize(5);
            for (std::size_t i = 0; i < 5; ++i)
            {
                // The x coordinate carries the particle's original index. It plays no part in the
                // order and lets the check after sorting look up which age belongs to each
                // particle.
                particles.position[i] = Vector3f(float(i), 0.0f, zs[i]);
                particles.startLifetime[i] = 10.0f;
                particles.lifetime[i] = 10.0f - ages[i];
            }
            SortParticles(particles, c.mode, Matrix4x4f::identity);
            for (std::size_t k = 0; k < 5; ++k)
            {
                EXPECT_FLOAT_EQ(particles.position[k].z, c.expectedZ[k]) << "position " << k;
                const std::size_t original = std::size_t(particles.position[k].x);
                EXPECT_FLOAT_EQ(particles.lifetime[k], 10.0f - ages[original]) << "lifetime stays with its particle";
            }
        }
    }
}

TEST(ParticleSystemRendererServices, TheRendererAndTheRenderersSceneFillTheParticleSystemsTable)
{
    // The particle systems below reach their renderer and the renderers' scene only through this
    // table: a program holding the renderers' code has every field filled.
    const ParticleUpperServices& services = GetParticleUpperServices();
    // Comparing addresses catches an entry that is filled with the wrong function, which a null
    // check would miss.
    EXPECT_EQ(services.getRenderMode, &ParticleSystemRendererGetRenderMode);
    EXPECT_EQ(services.getStretchScales, &ParticleSystemRendererGetStretchScales);
    EXPECT_EQ(services.setLocalBounds, &ParticleSystemRendererSetLocalBounds);
    EXPECT_EQ(services.setMaterialToNone, &ParticleSystemRendererSetMaterialToNone);
    EXPECT_EQ(services.renderBatch, &ParticleSystemRendererRenderBatch);
    EXPECT_NE(services.queueRendererSceneUpdate, nullptr);
}
