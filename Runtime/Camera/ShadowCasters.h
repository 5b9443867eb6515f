#pragma once
// The caster side of real-time shadows: the extra culling planes that keep only renderers whose
// shadow can reach the visible part of the view, the candidate test, and the collection of one
// light's casters through the renderer scene's callback culling.
//
// A caster is a renderer-scene node with at least one material whose shader (or the replacement
// shader of the render) has a shadow-caster pass; each such material slot is one part. Casters
// keep pointers to the scene's node and bounds instead of copies: the scene is locked while the
// shadow map is drawn, so neither moves. The collected caster bounds grow only by casters that
// can throw a shadow into the view (inside the camera's frustum for a directional light); the
// directional fit uses them to place the light camera.

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Light;
class Material;
class Shader;
struct SceneNode;
struct ShadowCullData;

// 16 bytes on 32-bit builds: one material slot of a caster.
struct ShadowCasterPart
{
    std::int32_t subsetIndex;
    std::int32_t subShaderIndex;
    Shader* shader;
    Material* material;
};

struct ShadowCaster
{
    const SceneNode* node;
    const AABB* worldAABB;
    std::int32_t firstPart;
    std::int32_t endPart;
    // Bit i: the caster is drawn into cascade i (or, for a point light, bit 0 for the current face).
    std::uint32_t cascadeMask;
};

struct ShadowCasterCollection
{
    ShadowCasterCollection();

    ShadowCullData* cullData;
    dynamic_array<ShadowCaster> casters;
    dynamic_array<ShadowCasterPart> parts;
    MinMaxAABB* casterBounds;
    bool excludeLightmapped;
    std::uint32_t cullingMask;
    // Point light.
    Vector3f lightPosition;
    float lightRange;
    // Spot light: position-and-rotation world-to-light, its projection (depth mirrored) and the
    // six world-space planes of projection x world-to-light.
    Matrix4x4f spotWorldToLight;
    Matrix4x4f spotProjection;
    Plane spotPlanes[6];
};

enum { kMaxShadowCasterCullingPlanes = 10 };

// Culling planes for the casters of a light seen from the view between nearRatio and farRatio of
// the planes' depth: the frustum planes the light lies inside of (pushed back through a point
// light outside them) plus the silhouette edges towards the light. `lightVector` is the light's
// forward direction for a directional light, else its position. skip[i] leaves plane i out.
void CalculateShadowCasterCullingPlanes(const Plane planes[6], const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
    float nearRatio, float farRatio, int lightKind, const Vector3f& lightVector, const bool skip[6],
    Plane outPlanes[kMaxShadowCasterCullingPlanes], int& outCount);
// The same for the light, no plane skipped.
void CalculateLightShadowCullingPlanes(const Plane planes[6], const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
    float nearRatio, float farRatio, const Light& light, Plane outPlanes[kMaxShadowCasterCullingPlanes], int& outCount);

// The renderer may cast a shadow for the collection: it casts shadows, is not excluded as
// lightmapped, its layer is in the culling mask and within its layer cull distance.
bool IsShadowCasterCandidate(const ShadowCasterCollection& collection, const SceneNode& node, const AABB& box);
// Appends the renderer's parts that have a shadow-caster pass and, when there is one, the caster;
// `grow` lets it grow the caster bounds.
void AddShadowCaster(const SceneNode& node, const AABB& box, ShadowCasterCollection& collection, bool grow);

// The renderer scene's callbacks, one per light kind (context: the collection).
bool CullPointLightCaster(void* collection, const SceneNode& node, const AABB& box);
bool CullSpotLightCaster(void* collection, const SceneNode& node, const AABB& box);
bool CullDirectionalLightCaster(void* collection, const SceneNode& node, const AABB& box);

// Fills the collection with the light's casters (the collection's cull data, caster bounds and
// exclude-lightmapped flag set by the caller). Nothing is collected when the light's culling mask
// and the camera's share no layer.
void CollectShadowCasters(Light& light, ShadowCasterCollection& collection);
