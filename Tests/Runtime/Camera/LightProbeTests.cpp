// Light-probe interpolation on probe sets built in code: one inner cell (the unit corner
// tetrahedron) and one outer cell on its slanted face, the walk between them, the outer cell's
// cubic and quadratic extrusions, sets that name probes or cells they do not have, random sets,
// and the probe coefficients a probe-lit renderer's forward block receives.

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Tests/Runtime/Camera/CameraSceneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// Probe i's coefficient j is 100 i + j.
float Coefficient(int probe, int j)
{
    return float(100 * probe + j);
}

// Probes 0..2 on the axes and 3 at the origin. Cell 0 is inner (corner 3 the origin, so its matrix
// is the identity); cell 1 is the outer cell on the face (0, 1, 2), extruded along (1, 1, 1) / sqrt 3
// with a quadratic whose a is 0, b 1 and c minus the distance from that face.
LightProbes CornerSet()
{
    LightProbes probes;
    probes.positions = { Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0) };
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < kLightProbeCoefficientCount; ++j)
            probes.coefficients.push_back(Coefficient(i, j));
    const float k = 1.0f / std::sqrt(3.0f);
    probes.hullRays = { Vector3f(k, k, k), Vector3f(k, k, k), Vector3f(k, k, k), Vector3f(0, 0, 0) };

    LightProbeTetrahedron inner;
    const std::int32_t innerIndices[4] = { 0, 1, 2, 3 };
    const std::int32_t innerNeighbours[4] = { -1, -1, -1, 1 };
    const float identity[12] = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 };
    std::copy(innerIndices, innerIndices + 4, inner.indices);
    std::copy(innerNeighbours, innerNeighbours + 4, inner.neighbours);
    std::copy(identity, identity + 12, inner.matrix);

    // Wound so that the outward side is positive: (P1 - P0) x (P2 - P0) of (0, 2, 1) points out.
    LightProbeTetrahedron outer;
    const std::int32_t outerIndices[4] = { 0, 2, 1, -2 };
    const std::int32_t outerNeighbours[4] = { -1, -1, -1, 0 };
    // a = 0, b = 1, c = -(n . p) + n . P0.
    const float quadratic[12] = { 0, 0, -k, 0, 0, -k, 0, 0, -k, 0, 1, k };
    std::copy(outerIndices, outerIndices + 4, outer.indices);
    std::copy(outerNeighbours, outerNeighbours + 4, outer.neighbours);
    std::copy(quadratic, quadratic + 12, outer.matrix);
    probes.tetrahedra = { inner, outer };
    return probes;
}

struct Result
{
    float coefficients[kLightProbeCoefficientCount];
    float weights[4];
    float extrusion = 0.0f;
    int cell = -1;
};

Result Interpolate(const LightProbes& probes, const Vector3f& position, int startCell = -1, Renderer* renderer = nullptr)
{
    Result result;
    result.cell = startCell;
    InterpolateLightProbes(probes, position, renderer, result.coefficients, result.cell, result.weights, result.extrusion);
    return result;
}

float Mixed(const float weights[4], int corners, const int probesOfCorners[4], int j)
{
    float sum = 0.0f;
    for (int i = 0; i < corners; ++i)
        sum += weights[i] * Coefficient(probesOfCorners[i], j);
    return sum;
}
} // namespace

TEST(LightProbeInterpolation, ASetWithoutCellsGivesZerosAndNoCell)
{
    LightProbes probes = CornerSet();
    probes.tetrahedra.clear();
    const Result result = Interpolate(probes, Vector3f(0.1f, 0.1f, 0.1f), 1);
    EXPECT_EQ(result.cell, -1);
    for (float w : result.weights)
        EXPECT_EQ(w, 0.0f);
    for (float c : result.coefficients)
        EXPECT_EQ(c, 0.0f);
}

TEST(LightProbeInterpolation, AtAProbeItsCoefficientsComeBackUnchanged)
{
    const LightProbes probes = CornerSet();
    for (int k = 0; k < 4; ++k)
    {
        const Result result = Interpolate(probes, probes.positions[k]);
        ASSERT_EQ(result.cell, 0) << k;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(result.weights[i], i == k ? 1.0f : 0.0f, 1e-6f) << k << " corner " << i;
        for (int j = 0; j < kLightProbeCoefficientCount; ++j)
            EXPECT_NEAR(result.coefficients[j], Coefficient(k, j), 1e-3f) << k << " coefficient " << j;
    }
    // Inside, the four weights blend the four probes.
    const Result inside = Interpolate(probes, Vector3f(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(inside.cell, 0);
    const int corners[4] = { 0, 1, 2, 3 };
    EXPECT_NEAR(inside.weights[3], 0.4f, 1e-6f);
    for (int j = 0; j < kLightProbeCoefficientCount; ++j)
        EXPECT_NEAR(inside.coefficients[j], Mixed(inside.weights, 4, corners, j), 1e-3f);
}

TEST(LightProbeInterpolation, OutsideTheHullTheWalkReachesTheOuterCell)
{
    const LightProbes probes = CornerSet();
    struct Case
    {
        Vector3f position;
        float w0, w1, w2, t;
    };
    const float s3 = std::sqrt(3.0f);
    const Case cases[] = {
        // The face's centroid pushed out: a third each, extruded by its distance 2 / sqrt 3.
        { Vector3f(1, 1, 1), 1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f, 2.0f / s3 },
        // Out from a point of the face near probe 2 (corner 1 of the outer cell).
        { Vector3f(0.1f, 0.1f, 0.8f) + Vector3f(1, 1, 1) * (0.5f / s3), 0.1f, 0.8f, 0.1f, 0.5f },
    };
    for (const Case& c : cases)
    {
        const Result result = Interpolate(probes, c.position);
        ASSERT_EQ(result.cell, 1);
        EXPECT_NEAR(result.weights[0], c.w0, 1e-5f);
        EXPECT_NEAR(result.weights[1], c.w1, 1e-5f);
        EXPECT_NEAR(result.weights[2], c.w2, 1e-5f);
        EXPECT_EQ(result.weights[3], 0.0f);
        EXPECT_NEAR(result.weights[0] + result.weights[1] + result.weights[2], 1.0f, 1e-6f);
        EXPECT_NEAR(result.extrusion, c.t, 1e-5f);
        const int corners[3] = { 0, 2, 1 };
        for (int j = 0; j < kLightProbeCoefficientCount; ++j)
            EXPECT_NEAR(result.coefficients[j], Mixed(result.weights, 3, corners, j), 1e-2f);
    }
    // From the outer cell, a position inside the hull goes back across its inner face.
    const Result back = Interpolate(probes, Vector3f(0.1f, 0.1f, 0.1f), 1);
    EXPECT_EQ(back.cell, 0);
}

TEST(LightProbeInterpolation, AStartCellOutsideTheSetStartsTheWalkAtCellZero)
{
    const LightProbes probes = CornerSet();
    const Result fromStale = Interpolate(probes, Vector3f(1, 1, 1), 7);
    EXPECT_EQ(fromStale.cell, 1);
    const Result fromNegative = Interpolate(probes, Vector3f(0.1f, 0.1f, 0.1f), -5);
    EXPECT_EQ(fromNegative.cell, 0);
}

TEST(LightProbeInterpolation, OuterCellExtrusions)
{
    LightProbes probes = CornerSet();
    LightProbeTetrahedron cell = probes.tetrahedra[1];
    std::fill(cell.matrix, cell.matrix + 9, 0.0f);
    struct Case
    {
        std::int32_t kind;
        float a, b, c, t;
    };
    const Case cases[] = {
        { -2, 1e-6f, -1e-6f, 5.0f, -1e-6f },  // tiny a and b: t keeps b
        { -2, 0.0f, 2.0f, -3.0f, 1.5f },      // linear: -c / b
        { -2, 1.0f, 0.0f, -4.0f, 2.0f },      // (sqrt(16) - 0) / 2
        { -2, 1.0f, 0.0f, 4.0f, 0.0f },       // no real root: t keeps b
        { -1, -6.0f, 11.0f, -6.0f, 3.0f },    // (t - 1)(t - 2)(t - 3): the trigonometric branch
        { -1, 0.0f, 1.0f, -2.0f, 1.0f },      // one real root
        { -1, 0.0f, 0.0f, 8.0f, -2.0f },      // t^3 = -8: the negative cube root
    };
    for (const Case& c : cases)
    {
        cell.indices[3] = c.kind;
        cell.matrix[9] = c.a;
        cell.matrix[10] = c.b;
        cell.matrix[11] = c.c;
        float weights[4];
        float extrusion = 0.0f;
        GetOuterCellBarycentric(probes, cell, Vector3f(1, 1, 1), weights, extrusion);
        EXPECT_NEAR(extrusion, c.t, 1e-4f) << c.kind << " " << c.a << " " << c.b << " " << c.c;
        EXPECT_TRUE(std::isfinite(weights[0]) && std::isfinite(weights[1]) && std::isfinite(weights[2]));
    }
    // On the inner side of the triangle: (0, 0, 0, -1) and the side value as the extrusion.
    float weights[4];
    float extrusion = 0.0f;
    GetOuterCellBarycentric(probes, probes.tetrahedra[1], Vector3f(0, 0, 0), weights, extrusion);
    EXPECT_EQ(weights[3], -1.0f);
    EXPECT_LT(extrusion, 0.0f);
}

TEST(LightProbeInterpolation, SetsNamingMissingProbesOrCellsStopSafely)
{
    struct Case
    {
        const char* what;
        void (*spoil)(LightProbes&);
    };
    const Case cases[] = {
        { "neighbour past the cells", [](LightProbes& p) { p.tetrahedra[0].neighbours[3] = 99; } },
        { "corner past the probes", [](LightProbes& p) { p.tetrahedra[1].indices[1] = 40; } },
        { "inner corner past the probes", [](LightProbes& p) { p.tetrahedra[0].indices[0] = 4; } },
        { "too few coefficients", [](LightProbes& p) { p.coefficients.resize(2 * kLightProbeCoefficientCount + 5); } },
        { "no hull rays", [](LightProbes& p) { p.hullRays.clear(); } },
    };
    for (const Case& c : cases)
    {
        LightProbes probes = CornerSet();
        c.spoil(probes);
        for (const Vector3f& position : { Vector3f(1, 1, 1), Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1, 0, 0) })
        {
            const Result result = Interpolate(probes, position);
            // Only a found cell whose corners all name probes with coefficients adds anything.
            for (float v : result.coefficients)
                EXPECT_TRUE(std::isfinite(v)) << c.what;
            if (result.cell < 0 || result.cell >= int(probes.tetrahedra.size()))
            {
                for (float v : result.coefficients)
                    EXPECT_EQ(v, 0.0f) << c.what;
            }
        }
    }
    // The outer cell naming probe 40 holds no position and accumulates nothing.
    LightProbes badCorner = CornerSet();
    badCorner.tetrahedra[1].indices[1] = 40;
    const Result outside = Interpolate(badCorner, Vector3f(1, 1, 1), 1);
    for (float v : outside.coefficients)
        EXPECT_EQ(v, 0.0f);
    // A neighbour past the cells ends the walk there, with nothing added.
    LightProbes badNeighbour = CornerSet();
    badNeighbour.tetrahedra[0].neighbours[3] = 99;
    const Result stopped = Interpolate(badNeighbour, Vector3f(1, 1, 1));
    EXPECT_EQ(stopped.cell, 99);
    for (float v : stopped.coefficients)
        EXPECT_EQ(v, 0.0f);
    // Too few coefficients for probe 2: the inner cell, which needs it, accumulates nothing.
    LightProbes shortSet = CornerSet();
    shortSet.coefficients.resize(2 * kLightProbeCoefficientCount + 5);
    const Result inner = Interpolate(shortSet, Vector3f(0.1f, 0.1f, 0.1f));
    EXPECT_EQ(inner.cell, 0);
    for (float v : inner.coefficients)
        EXPECT_EQ(v, 0.0f);
}

TEST(LightProbeInterpolation, RandomSetsNeverReadOutsideThemselves)
{
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> index(-3, 12);
    std::uniform_real_distribution<float> value(-4.0f, 4.0f);
    for (int round = 0; round < 3000; ++round)
    {
        LightProbes probes;
        const int probeCount = round % 7;
        for (int i = 0; i < probeCount; ++i)
            probes.positions.push_back(Vector3f(value(random), value(random), value(random)));
        probes.coefficients.resize(std::size_t(std::max(0, probeCount - round % 2)) * kLightProbeCoefficientCount, 1.0f);
        for (int i = 0; i < probeCount - round % 3; ++i)
            probes.hullRays.push_back(Vector3f(value(random), value(random), value(random)));
        const int cellCount = round % 5;
        for (int c = 0; c < cellCount; ++c)
        {
            LightProbeTetrahedron cell;
            for (int k = 0; k < 4; ++k)
            {
                cell.indices[k] = index(random);
                cell.neighbours[k] = index(random);
            }
            if (round % 4 == 0)
                cell.indices[3] = -1 - int(random() % 2);
            for (float& m : cell.matrix)
                m = value(random);
            probes.tetrahedra.push_back(cell);
        }
        const Result result = Interpolate(probes, Vector3f(value(random), value(random), value(random)), index(random));
        if (cellCount == 0)
        {
            ASSERT_EQ(result.cell, -1);
        }
        // A walk that leaves the cells adds nothing; whatever it found, nothing read is out of range.
        if (result.cell < 0 || result.cell >= cellCount)
        {
            for (float v : result.coefficients)
                ASSERT_EQ(v, 0.0f) << round;
        }
    }
}

using ProbeLitBlockTest = scenetest::CameraSceneFixture<>;

TEST_F(ProbeLitBlockTest, AProbeLitRenderersForwardBlockAddsTheInterpolatedCoefficients)
{
    if (GetLightManager() == nullptr)
        InitializeLightManager();
    const LightProbes probes = CornerSet();
    SetLightProbes(&probes);
    Material* material = Material::CreateForShader(NewShader("Shader \"Test/Plain\" { SubShader { Pass { Color (1,1,1,1) } } }"), 0);
    MeshRenderer& renderer = MakeQuad(*material, Vector3f(0.1f, 0.2f, 0.3f));
    LightManager& manager = *GetLightManager();
    LightBlockBuffer blocks;
    dynamic_array<LightImportanceEntry> scratch;
    VisibleRendererNode node{};
    node.renderer = &renderer;
    node.transformInfo.worldAABB = AABB(Vector3f(0.1f, 0.2f, 0.3f), Vector3f(1, 1, 1));
    const ColorRGBAf ambient(0.2f, 0.4f, 0.6f, 1.0f);

    // Not using probes: the ambient term alone.
    std::size_t offset = manager.FindForwardLights(node, 1, false, false, false, 4, false, ambient, blocks, scratch);
    EXPECT_FLOAT_EQ(blocks.At<ObjectLightBlock>(offset).sh[3], 0.0f);

    renderer.SetUseLightProbes(true);
    renderer.SetLastLightProbeTetIndex(5); // stale: the set has two cells
    offset = manager.FindForwardLights(node, 1, false, false, false, 4, false, ambient, blocks, scratch);
    const ObjectLightBlock& block = blocks.At<ObjectLightBlock>(offset);
    const Result expected = Interpolate(probes, Vector3f(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(renderer.GetLastLightProbeTetIndex(), 0);
    EXPECT_NEAR(block.sh[0], 0.2f * kSHAmbientScale + expected.coefficients[0], 1e-3f);
    EXPECT_NEAR(block.sh[2], 0.6f * kSHAmbientScale + expected.coefficients[2], 1e-3f);
    for (int j = 3; j < kLightProbeCoefficientCount; ++j)
        EXPECT_NEAR(block.sh[j], expected.coefficients[j], 1e-3f) << j;
    SetLightProbes(nullptr);
}
