#pragma once
// Light-probe interpolation: baked lighting stored at probe points as nine spherical-harmonics
// coefficients per colour channel, blended at a position by the barycentric weights of the
// tetrahedral cell that holds it. Inner cells have four probes; outer cells extend each hull
// triangle outwards and hold three, their fourth index -1 (the outward surface is a cubic in the
// extrusion) or -2 (a quadratic).
//
// Probe sets come from files, so the walk checks what it reads: it stops at a neighbour outside the
// cells and accumulates only when every corner names a probe that has its 27 coefficients.

#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class Renderer;

const int kLightProbeCoefficientCount = 27;

struct LightProbeTetrahedron
{
    std::int32_t indices[4] = { 0, 0, 0, 0 };
    std::int32_t neighbours[4] = { -1, -1, -1, -1 };
    // Column-major 3 x 3 part, then the translation.
    float matrix[12] = {};
};

struct LightProbes
{
    std::vector<Vector3f> positions;
    // 27 floats per probe, the nine coefficients' RGB triples in order.
    std::vector<float> coefficients;
    std::vector<LightProbeTetrahedron> tetrahedra;
    // Per probe, the direction an outer cell extends in from it.
    std::vector<Vector3f> hullRays;
};

// The scene's probe set, or null. Scenes of this player store no probe set, so it stays null
// unless the code that builds or loads one installs it (and clears it before freeing the set).
const LightProbes* GetLightProbes();
void SetLightProbes(const LightProbes* probes);

// Weights of the position in cell `cellIndex` (inner or outer); `extrusion` receives the outer
// cell's t, or the signed distance term when the position lies inside the hull triangle.
void GetLightProbeBarycentric(const LightProbes& probes, int cellIndex, const Vector3f& position,
    float weights[4], float& extrusion);
void GetOuterCellBarycentric(const LightProbes& probes, const LightProbeTetrahedron& cell, const Vector3f& position,
    float weights[4], float& extrusion);
// Walks from `cellIndex` to the cell holding the position: returns the cell (or, when the walk
// leaves the cells or runs out of steps, the last index it reached) with its weights.
int FindLightProbeCell(const LightProbes& probes, int cellIndex, const Vector3f& position, float weights[4],
    float& extrusion);
// Adds the weighted coefficients of the cell's corners to `out`; false (and nothing added) when a
// corner names no probe with all its coefficients.
bool AccumulateLightProbeCoefficients(const LightProbes& probes, int cellIndex, const float weights[4],
    float out[kLightProbeCoefficientCount]);
// Zeroes `out`, then finds the cell (starting from `cellIndex`, or from the renderer's last cell
// when `cellIndex` is outside the cells) and accumulates its coefficients. With no cells the index
// becomes -1 and the weights 0.
void InterpolateLightProbes(const LightProbes& probes, const Vector3f& position, Renderer* renderer,
    float out[kLightProbeCoefficientCount], int& cellIndex, float weights[4], float& extrusion);
