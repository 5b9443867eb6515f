// Culling 5 000 and 20 000 renderers with 1% of them moving each frame, one camera: the scene's
// CullScene (dirty bounds refreshed, frustum and layer tests, visibility bits, visible nodes with
// their transform information) against a plain loop of IntersectAABBPlanes over the same boxes in
// a flat array.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Math/Intersection.h"

namespace
{
    // A drawable whose world bounds are a unit box at its position.
    class BoxRenderer : public BaseRenderer
    {
    public:
        BoxRenderer() : BaseRenderer(kRendererMesh) {}
        void Render(int, const VertexChannelBindings&) override {}
        // The matrix is a pure translation, so the half extents of 0.5 hold for both boxes. At
        // position (3, 0, 10) the world box spans 2.5 to 3.5 in x.
        void UpdateTransformInfo() override
        {
            m_TransformInfo.worldMatrix = Matrix4x4f::identity;
            m_TransformInfo.worldMatrix.SetPosition(position);
            m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
            m_TransformInfo.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
            m_TransformInfo.invScale = 1.0f;
            m_TransformInfo.transformType = 0;
        }
        int GetLayer() const override { return 0; }
        int GetMaterialCount() const override { return 0; }
        PPtr<Material> GetMaterial(int) const override;
        // Marks the cached transform and bounds stale but tells the scene nothing. Once the
        // renderer is registered, the caller also has to pass its handle to SetRendererDirty, as
        // MoveSome does.
        void Move(const Vector3f& to)
        {
            position = to;
            m_TransformDirty = m_BoundsDirty = true;
        }

        Vector3f position;
        int handle = -1;
    };

    // The frustum of a 60 degree camera at the origin looking along +z, far plane 100.
    void CameraPlanes(CullingParameters& parameters)
    {
        // Has to come first: it gives the fields not set below a defined zero and would wipe those
        // that are.
        std::memset(&parameters, 0, sizeof(parameters));
        Matrix4x4f projection, view;
        projection.SetPerspective(60.0f, 4.0f / 3.0f, 0.3f, 100.0f);
        // The projection looks along -z, so z is mirrored: a world point at z = 10 reaches it at
        // -10.
        view.SetScale(Vector3f(1, 1, -1));
        Matrix4x4f worldToClip = projection;
        worldToClip *= view;
        parameters.worldToClip = worldToClip;
        const Vector4f r0 = worldToClip.GetRow(0), r1 = worldToClip.GetRow(1), r2 = worldToClip.GetRow(2),
                       r3 = worldToClip.GetRow(3);
        // A point is inside when x, y and z lie between -w and w in clip space, and each bound is
        // a sum or difference of rows: x >= -w becomes (r3 + r0) . p >= 0. The order is left,
        // right, bottom, top, near, far, with normals pointing inwards.
        const Vector4f sums[6] = { r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2 };
        for (int i = 0; i < 6; ++i)
        {
            const Vector3f n(sums[i].x, sums[i].y, sums[i].z);
            // Normal and distance are scaled together, which leaves the plane in place. A sum of
            // (0, 0, 2, -4) becomes normal (0, 0, 1) with distance -2, still the plane z = 2.
            const float inverse = 1.0f / Magnitude(n);
            parameters.planes[i] = Plane(n * inverse, sums[i].w * inverse);
        }
        parameters.planeCount = 6;
        parameters.cullingMask = 0xFFFFFFFFu;
        parameters.layerCullType = kLayerCullNone;
    }

    struct CullingWorld
    {
        // The vector gets its final size here because the scene is handed pointers to its
        // elements, and growing it later would move them. The fixed seed gives both benchmarks the
        // same starting positions for the same count within one build.
        explicit CullingWorld(int count) : renderers(std::size_t(count)), random(1234)
        {
            CreateRendererScene();
            std::uniform_real_distribution<float> spread(-150.0f, 150.0f);
            for (BoxRenderer& renderer : renderers)
            {
                // x covers -150 to 150, y -75 to 75 and z -50 to 250, so boxes can fall behind the
                // camera, beyond the far plane or off to the sides.
                renderer.Move(Vector3f(spread(random), spread(random) * 0.5f, spread(random) + 100.0f));
                renderer.handle = GetRendererScene().AddRenderer(&renderer);
            }
            CameraPlanes(parameters);
            boxes.resize(renderers.size());
            visibleNodes.reserve(renderers.size());
        }
        ~CullingWorld()
        {
            // A destructor body runs before the members are destroyed, so the renderers still
            // exist while the scene goes down.
            DestroyRendererScene();
        }

        // 1% of the renderers move; the scene hears of it through the dirty list.
        void MoveSome(bool throughScene)
        {
            std::uniform_int_distribution<std::size_t> pick(0, renderers.size() - 1);
            std::uniform_real_distribution<float> step(-1.0f, 1.0f);
            // 5 000 renderers give 50 picks. An index can come up twice, so this is an upper limit
            // on the renderers moved.
            const std::size_t moving = renderers.size() / 100;
            for (std::size_t i = 0; i < moving; ++i)
            {
                const std::size_t index = pick(random);
                BoxRenderer& renderer = renderers[index];
                renderer.Move(renderer.position + Vector3f(step(random), step(random), step(random)));
                // Each mode refreshes just its own copy of the bounds, so a world has to stay with
                // one mode: after MoveSome(true) the boxes no longer match the positions.
                if (throughScene)
                    GetRendererScene().SetRendererDirty(renderer.handle);
                else
                    boxes[index] = AABB(renderer.position, Vector3f(0.5f, 0.5f, 0.5f));
            }
        }

        std::vector<BoxRenderer> renderers;
        std::vector<AABB> boxes;
        std::mt19937 random;
        CullingParameters parameters;
        SceneCullingContext context;
        dynamic_array<VisibleRendererNode> visibleNodes;
    };

    PPtr<Material> BoxRenderer::GetMaterial(int) const
    {
        return PPtr<Material>();
    }

    void BM_CullScene(benchmark::State& state)
    {
        CullingWorld world(int(state.range(0)));
        std::size_t visible = 0;
        for (auto _ : state)
        {
            GetRendererScene().SendVisibilityChanges();
            world.MoveSome(true);
            CullScene(world.context, world.parameters, nullptr, world.visibleNodes);
            visible = world.visibleNodes.size();
            benchmark::DoNotOptimize(world.visibleNodes.data());
        }
        state.counters["visible"] = double(visible);
        // Items are renderers tested, not renderers found visible: 10 iterations over 5 000 count
        // as 50 000.
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }

    void BM_FlatIntersectAABBPlanes(benchmark::State& state)
    {
        CullingWorld world(int(state.range(0)));
        for (std::size_t i = 0; i < world.renderers.size(); ++i)
            world.boxes[i] = AABB(world.renderers[i].position, Vector3f(0.5f, 0.5f, 0.5f));
        std::vector<int> visible;
        visible.reserve(world.boxes.size());
        for (auto _ : state)
        {
            world.MoveSome(false);
            // Keeps the capacity reserved above, so the timed loop does not allocate for its
            // results.
            visible.clear();
            for (std::size_t i = 0; i < world.boxes.size(); ++i)
                if (IntersectAABBPlanes(world.boxes[i], world.parameters.planes, 6))
                    visible.push_back(int(i));
            benchmark::DoNotOptimize(visible.data());
        }
        state.counters["visible"] = double(visible.size());
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }
}

BENCHMARK(BM_CullScene)->Arg(5000)->Arg(20000);
BENCHMARK(BM_FlatIntersectAABBPlanes)->Arg(5000)->Arg(20000);

BENCHMARK_MAIN();
