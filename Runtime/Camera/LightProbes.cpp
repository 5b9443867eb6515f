/*
 * Blends baked probe lighting at a position. InterpolateLightProbes walks from a starting cell to
 * the one holding the position, then sums the corner coefficients with the weights found there.
 * The weights also steer the walk: a negative one names the neighbour to move to, so an unusable
 * cell is reported as a negative fourth weight, not as an error. The renderer's last cell is
 * remembered to start its next walk. The scene pointer is separate state; the maths works on the
 * probe set passed in.
 */
#include "Runtime/Camera/LightProbes.h"

#include "Runtime/Camera/Renderer.h"

#include <algorithm>
#include <cmath>

namespace
{
const LightProbes* gSceneLightProbes = nullptr;
}

const LightProbes* GetLightProbes()
{
    return gSceneLightProbes;
}

void SetLightProbes(const LightProbes* probes)
{
    gSceneLightProbes = probes;
}

namespace
{
bool IsProbe(const LightProbes& probes, std::int32_t index)
{
    return index >= 0 && std::size_t(index) < probes.positions.size();
}

// A corner the outer cell reads: a probe with a position and a hull ray.
bool IsHullProbe(const LightProbes& probes, std::int32_t index)
{
    return IsProbe(probes, index) && std::size_t(index) < probes.hullRays.size();
}

// Finds a real root of t^3 + a t^2 + b t + c = 0, the largest when there are three distinct ones.
// Substituting t = y - a/3 leaves y^3 + 3qy + 2r = 0, and the sign of q^3 + r^2 tells three roots
// from one. For a = -6, b = 11, c = -6 (roots 1, 2, 3), q is -1/3, r is 0 and the answer is 3.
float SolveCubic(float a, float b, float c)
{
    const double da = a, db = b, dc = c;
    const double p3 = da / 3.0;
    const double q = db / 3.0 - p3 * p3;
    const double r = p3 * p3 * p3 - p3 * db / 2.0 + dc / 2.0;
    const double d = q * q * q + r * r;
    if (d < 0.0)
    {
        const double s = std::sqrt(-(q * q * q));
        // Rounding can push the ratio just past +-1.
        const double theta = std::acos(std::clamp(-r / s, -1.0, 1.0));
        const double m = std::cbrt(s);
        return float((m - q / m) * std::cos(theta / 3.0) - p3);
    }
    double u = std::sqrt(d) - r;
    u = u <= 0.0 ? -std::cbrt(-u) : std::cbrt(u);
    // u is 0 only when q is: the one root is then the cube root of -2r alone (q / u would be 0 / 0).
    if (u == 0.0)
        return float(std::cbrt(-2.0 * r) - p3);
    return float(-p3 - q / u + u);
}

float SolveQuadratic(float a, float b, float c)
{
    const float discriminant = b * b - 4.0f * a * c;
    if (std::fabs(a) >= 1e-5f && discriminant >= 0.0f)
        return (std::sqrt(discriminant) - b) * (0.5f / a);
    if (std::fabs(a) < 1e-5f && std::fabs(b) > 1e-5f)
        return -c / b;
    return b;
}

void SetWeights(float weights[4], float w0, float w1, float w2, float w3)
{
    weights[0] = w0;
    weights[1] = w1;
    weights[2] = w2;
    weights[3] = w3;
}
} // namespace

void GetOuterCellBarycentric(const LightProbes& probes, const LightProbeTetrahedron& cell, const Vector3f& p,
    float weights[4], float& extrusion)
{
    if (!IsHullProbe(probes, cell.indices[0]) || !IsHullProbe(probes, cell.indices[1]) ||
        !IsHullProbe(probes, cell.indices[2]))
    {
        // A cell naming no probe holds no position: leave it towards the inside.
        SetWeights(weights, 0, 0, 0, -1);
        extrusion = 0.0f;
        return;
    }
    const Vector3f& p0 = probes.positions[cell.indices[0]];
    const Vector3f& p1 = probes.positions[cell.indices[1]];
    const Vector3f& p2 = probes.positions[cell.indices[2]];
    // Negative on the inner side of the hull triangle. The fourth weight of -1 then sends
    // FindLightProbeCell through neighbours[3].
    const float side = Dot(p - p0, Cross(p2 - p0, p1 - p0));
    if (side < 0.0f)
    {
        SetWeights(weights, 0, 0, 0, -1);
        extrusion = side;
        return;
    }
    const float* m = cell.matrix;
    // The matrix turns the position into the polynomial's coefficients. Its root t is how far the
    // hull triangle slides along its three rays until its plane contains the position.
    const float a = m[0] * p.x + m[3] * p.y + m[6] * p.z + m[9];
    const float b = m[1] * p.x + m[4] * p.y + m[7] * p.z + m[10];
    const float c = m[2] * p.x + m[5] * p.y + m[8] * p.z + m[11];
    const float t = cell.indices[3] == -1 ? SolveCubic(a, b, c) : SolveQuadratic(a, b, c);

    const Vector3f q0 = p0 + probes.hullRays[cell.indices[0]] * t;
    const Vector3f q1 = p1 + probes.hullRays[cell.indices[1]] * t;
    const Vector3f q2 = p2 + probes.hullRays[cell.indices[2]] * t;
    const Vector3f n = Cross(q1 - q0, q2 - q0);
    // Barycentric weights survive projection onto a coordinate plane, so the rest is solved in 2D.
    // Dropping the normal's largest axis keeps the projected triangle from collapsing: a normal of
    // (0.1, 0.9, 0.2) keeps x and z.
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // The two axes kept after dropping the normal's largest one.
    int u = 1, v = 2;
    if (!(ax >= ay && ax >= az))
    {
        if (ay >= az)
            u = 0, v = 2;
        else
            u = 0, v = 1;
    }
    const float x0 = q0[u], y0 = q0[v];
    const float e1x = q1[u] - x0, e1y = q1[v] - y0;
    const float e2x = q2[u] - x0, e2y = q2[v] - y0;
    const float px = p[u] - x0, py = p[v] - y0;
    const float det = e1x * e2y - e2x * e1y;
    float w1 = 0.0f, w2 = 0.0f;
    // A triangle without area has no usable weights; the first corner then takes the full weight
    // of 1.
    if (det != 0.0f)
    {
        w1 = (px * e2y - e2x * py) / det;
        w2 = (e1x * py - px * e1y) / det;
    }
    SetWeights(weights, 1.0f - w1 - w2, w1, w2, 0.0f);
    extrusion = t;
}

void GetLightProbeBarycentric(const LightProbes& probes, int cellIndex, const Vector3f& position, float weights[4],
    float& extrusion)
{
    const LightProbeTetrahedron& cell = probes.tetrahedra[cellIndex];
    if (cell.indices[3] < 0)
    {
        GetOuterCellBarycentric(probes, cell, position, weights, extrusion);
        return;
    }
    if (!IsProbe(probes, cell.indices[3]))
    {
        SetWeights(weights, 0, 0, 0, -1);
        return;
    }
    // Inner cells measure from the fourth probe, so the matrix's translation is not read and
    // extrusion keeps the caller's value.
    const Vector3f r = position - probes.positions[cell.indices[3]];
    const float* m = cell.matrix;
    const float w0 = m[0] * r.x + m[3] * r.y + m[6] * r.z;
    const float w1 = m[1] * r.x + m[4] * r.y + m[7] * r.z;
    const float w2 = m[2] * r.x + m[5] * r.y + m[8] * r.z;
    SetWeights(weights, w0, w1, w2, 1.0f - w0 - w1 - w2);
}

int FindLightProbeCell(const LightProbes& probes, int cellIndex, const Vector3f& position, float weights[4],
    float& extrusion)
{
    const int count = int(probes.tetrahedra.size());
    int index = cellIndex < 0 || cellIndex >= count ? 0 : cellIndex;
    // There are no more steps than cells, so neighbour links that form a loop cannot hold the walk
    // forever.
    for (int step = 0; step < count; ++step)
    {
        GetLightProbeBarycentric(probes, index, position, weights, extrusion);
        const float w0 = weights[0], w1 = weights[1], w2 = weights[2], w3 = weights[3];
        if (w0 >= 0.0f && w1 >= 0.0f && w2 >= 0.0f && w3 >= 0.0f)
            return index;
        // Moves to the neighbour paired with the smallest weight: (0.5, -0.3, 0.9, -0.1) gives
        // neighbours[1]. On a tie the later index wins.
        int across = 3;
        if (w0 < w1 && w0 < w2 && w0 < w3)
            across = 0;
        else if (w1 < w2 && w1 < w3)
            across = 1;
        else if (w2 < w3)
            across = 2;
        index = probes.tetrahedra[index].neighbours[across];
        // A missing neighbour (or one past the cells) ends the walk there.
        if (index < 0 || index >= count)
            return index;
    }
    return index;
}

bool AccumulateLightProbeCoefficients(const LightProbes& probes, int cellIndex, const float weights[4],
    float out[kLightProbeCoefficientCount])
{
    const LightProbeTetrahedron& cell = probes.tetrahedra[cellIndex];
    const int corners = cell.indices[3] < 0 ? 3 : 4;
    const std::size_t probesWithCoefficients = probes.coefficients.size() / kLightProbeCoefficientCount;
    // The corners are checked before anything is added, so a bad one cannot leave out half summed.
    // Whole-number division discounts a cut-off last probe: 80 floats hold 2 probes.
    for (int i = 0; i < corners; ++i)
    {
        const std::int32_t probe = cell.indices[i];
        if (probe < 0 || std::size_t(probe) >= probesWithCoefficients || std::size_t(probe) >= probes.positions.size())
            return false;
    }
    for (int i = 0; i < corners; ++i)
    {
        const float* source = &probes.coefficients[std::size_t(cell.indices[i]) * kLightProbeCoefficientCount];
        for (int j = 0; j < kLightProbeCoefficientCount; ++j)
            out[j] += source[j] * weights[i];
    }
    return true;
}

void InterpolateLightProbes(const LightProbes& probes, const Vector3f& position, Renderer* renderer,
    float out[kLightProbeCoefficientCount], int& cellIndex, float weights[4], float& extrusion)
{
    std::fill(out, out + kLightProbeCoefficientCount, 0.0f);
    const int count = int(probes.tetrahedra.size());
    if (count == 0)
    {
        cellIndex = -1;
        SetWeights(weights, 0, 0, 0, 0);
        return;
    }
    if ((cellIndex < 0 || cellIndex >= count) && renderer != nullptr)
        cellIndex = renderer->GetLastLightProbeTetIndex();
    cellIndex = FindLightProbeCell(probes, cellIndex, position, weights, extrusion);
    // A walk that left the cells leaves out at zero and the renderer's remembered cell unchanged.
    if (cellIndex < 0 || cellIndex >= count)
        return;
    if (renderer != nullptr)
        renderer->SetLastLightProbeTetIndex(cellIndex);
    AccumulateLightProbeCoefficients(probes, cellIndex, weights, out);
}
