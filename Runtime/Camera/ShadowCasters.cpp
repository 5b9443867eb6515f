/*
 * Decides which renderers can throw a shadow for one light and records them, with their drawable
 * material slots, in a collection. CollectShadowCasters derives culling planes from the view and
 * the light, picks a callback by light type and hands both to the renderer scene. Each callback
 * runs the shared candidate test, then a volume test of its own where the light type has one, and
 * appends through AddShadowCaster. The collection is the state shared by these steps, so its cull
 * data must be set beforehand and its light fields before the scene is culled. Parts lie
 * contiguously in one array, and each caster refers to its own by a range of indices.
 */
#include "Runtime/Camera/ShadowCasters.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Math/Sphere.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <cmath>

namespace
{
    // The clip-cube face vector of each frustum plane (left, right, bottom, top, near, far).
    const Vector3f kFaceVectors[6] = {
        Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -1), Vector3f(0, 0, 1)
    };
    // The side planes in the order in which neighbours share an edge: left, bottom, right, top.
    const int kSideOrder[4] = { 0, 2, 1, 3 };

    // Holds references, not copies, so it must not outlive the call that creates it. As count
    // refers to the caller's output count, edge planes are appended behind the frustum planes
    // already written.
    struct PlaneSetBuilder
    {
        const Matrix4x4f& clipToWorld;
        const Vector3f& cameraPosition;
        float nearRatio;
        float farRatio;
        bool directional;
        const Vector3f& lightVector;
        Plane* out;
        int& count;

        bool Full() const { return count >= kMaxShadowCasterCullingPlanes; }

        // A clip-cube point in world space, moved along its ray from the camera by the ratio of
        // its half of the cube.
        Vector3f ToWorld(const Vector3f& clip) const
        {
            const float x = clip.x, y = clip.y, z = clip.z;
            // The matrix is stored by columns, so elements 0, 4, 8 and 12 form the row that yields
            // x.
            const float* m = clipToWorld.m_Data;
            const float wx = m[0] * x + m[4] * y + m[8] * z + m[12];
            const float wy = m[1] * x + m[5] * y + m[9] * z + m[13];
            const float wz = m[2] * x + m[6] * y + m[10] * z + m[14];
            const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
            Vector3f world(0, 0, 0);
            // With w close to zero the division is skipped and the point stays at the world
            // origin.
            if (std::fabs(w) > 1e-7f)
                world = Vector3f(wx / w, wy / w, wz / w);
            // A ratio of 1 leaves the point in place. With the camera at 10 and the point at 30 on
            // one axis, a ratio of 0.5 gives 10 + 20 * 0.5 = 20.
            const float ratio = z < 0.0f ? nearRatio : farRatio;
            return cameraPosition + (world - cameraPosition) * ratio;
        }

        // The plane through the edge shared by planes a and b (bounded by plane c) and the light.
        void AddEdgePlane(const Plane planes[6], int a, int b, int c)
        {
            if (Full())
                return;
            // Subtracting and adding c gives the two ends of the edge. For left, bottom and far
            // these are (-1, -1, -1) and (-1, -1, 1), the near and far corners of that edge.
            const Vector3f q1 = ToWorld(kFaceVectors[a] + kFaceVectors[b] - kFaceVectors[c]);
            const Vector3f q2 = ToWorld(kFaceVectors[a] + kFaceVectors[b] + kFaceVectors[c]);
            const Vector3f reference = planes[a].normal + planes[b].normal;
            Plane plane;
            if (directional)
            {
                Vector3f normal = Cross(q2 - q1, lightVector);
                const float length = Magnitude(normal);
                // An edge almost parallel to the light direction spans no plane with it. Returning
                // here also avoids dividing by a length near zero.
                if (length < 0.001f)
                    return;
                normal = normal / length;
                plane = Plane(normal, -Dot(normal, q1));
            }
            else
            {
                // The light position and both corners define the plane, so its distance can be
                // taken from the light position itself.
                const Vector3f normal = Normalize(Cross(q1 - lightVector, q2 - lightVector));
                plane = Plane(normal, -Dot(normal, lightVector));
            }
            // The cross product may point either way, depending on the order of the corners. The
            // sum of the two frustum normals tells which side is the inner one, and the plane is
            // flipped to agree with it.
            if (Dot(plane.normal, reference) < 0.0f)
                plane = Plane(-plane.normal, -plane.distance);
            out[count++] = plane;
        }
    };

    // LightForward receives a const light, and the constness is removed here for the matrix call.
    Light* LightOf(const Light& light) { return const_cast<Light*>(&light); }

    Vector3f LightForward(const Light& light)
    {
        return Normalize(LightOf(light)->GetLightToWorldMatrix().GetAxisZ());
    }
}

// cullData must be set before culling because the candidate test dereferences it. casterBounds may
// stay null, in which case no bounds are gathered.
ShadowCasterCollection::ShadowCasterCollection()
    : cullData(nullptr), casters(kMemShadowTemp), parts(kMemShadowTemp), casterBounds(nullptr),
      excludeLightmapped(false), cullingMask(0), lightPosition(0, 0, 0), lightRange(0.0f)
{
    spotWorldToLight.SetIdentity();
    spotProjection.SetIdentity();
    casters.reserve(64);
    parts.reserve(64);
}

void CalculateShadowCasterCullingPlanes(const Plane planes[6], const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
    float nearRatio, float farRatio, int lightKind, const Vector3f& lightVector, const bool skip[6],
    Plane outPlanes[kMaxShadowCasterCullingPlanes], int& outCount)
{
    outCount = 0;
    const bool directional = lightKind == kShadowLightDirectional;
    bool inside[6];
    bool usable[6];
    for (int i = 0; i < 6; ++i)
    {
        const Plane& plane = planes[i];
        usable[i] = true;
        Plane output = plane;
        if (directional)
        {
            // The frustum normals point inwards, so a negative product means the light travels out
            // through this plane and whatever lies beyond it cannot shadow the view. For light
            // going (0, -1, 0), the bottom plane with normal (0, 1, 0) gives -1 and is kept; the
            // top plane gives 1 and is dropped, so casters above the view survive.
            inside[i] = Dot(plane.normal, lightVector) < 0.0f;
        }
        else
        {
            // e is the light's signed distance from the plane, positive on the inner side. Within
            // 0.01 of the plane the light still counts as inside, but the plane takes no part in
            // edges, since the side the light is on is then too uncertain to define a silhouette.
            const float e = Dot(plane.normal, lightVector) + plane.distance;
            inside[i] = e > -0.01f;
            if (inside[i] && e < 0.01f)
                usable[i] = false;
            // Subtracting e moves the plane so that it passes through the light. With distance 5
            // and e = -0.005 the new distance is 5.005. It matters just for a light less than 0.01
            // outside, as planes further from it are not output.
            if (e < 0.0f)
                output.distance = plane.distance - e;
        }
        // A light outside two neighbouring planes keeps 4 planes and adds 6 silhouette edges,
        // which is exactly the limit of 10.
        if (inside[i] && !skip[i] && outCount < kMaxShadowCasterCullingPlanes)
            outPlanes[outCount++] = output;
    }

    PlaneSetBuilder builder{ clipToWorld, cameraPosition, nearRatio, farRatio, directional, lightVector, outPlanes, outCount };
    for (int k = 0; k < 4; ++k)
    {
        const int a = kSideOrder[k];
        const int b = kSideOrder[(k + 1) % 4];
        // Only an edge between a plane the light is inside of and one it is outside of belongs to
        // the silhouette seen from the light.
        if (skip[a] || inside[a] == inside[b] || !usable[a] || !usable[b])
            continue;
        builder.AddEdgePlane(planes, a, b, 5);
    }
    for (int c = 4; c <= 5; ++c)
    {
        if (skip[c])
            continue;
        // Near and far each border all four side planes. The next side in the ring serves as the
        // bounding plane, which gives the two ends of the shared edge.
        for (int k = 0; k < 4; ++k)
        {
            const int a = kSideOrder[k];
            if (inside[c] == inside[a] || !usable[c] || !usable[a])
                continue;
            builder.AddEdgePlane(planes, c, a, kSideOrder[(k + 1) % 4]);
        }
    }
}

void CalculateLightShadowCullingPlanes(const Plane planes[6], const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition,
    float nearRatio, float farRatio, const Light& light, Plane outPlanes[kMaxShadowCasterCullingPlanes], int& outCount)
{
    const bool skip[6] = { false, false, false, false, false, false };
    // The meaning of the vector depends on the type: a direction for a directional light, a
    // position otherwise. It must match the type passed along with it.
    const Vector3f lightVector = light.type == kShadowLightDirectional ? LightForward(light) : light.worldPosition;
    CalculateShadowCasterCullingPlanes(planes, clipToWorld, cameraPosition, nearRatio, farRatio, light.type, lightVector,
        skip, outPlanes, outCount);
}

bool IsShadowCasterCandidate(const ShadowCasterCollection& collection, const SceneNode& node, const AABB& box)
{
    const BaseRenderer* renderer = node.renderer;
    if (renderer == nullptr || !renderer->GetCastShadows())
        return false;
    if (collection.excludeLightmapped && renderer->HasLightmapIndex())
        return false;
    const int layer = renderer->GetLayer() & 31;
    if ((collection.cullingMask & (1u << layer)) == 0)
        return false;
    const ShadowCullData& data = *collection.cullData;
    const float distance = data.layerCullDistances[layer];
    // Zero means the layer has no distance limit.
    if (distance == 0.0f)
        return true;
    if (data.layerCullSpherical)
        return SqrMagnitude(box.GetCenter() - data.cameraPosition) <= distance * distance;
    // The limit reuses the direction of the sixth shadow plane with a distance of its own, so the
    // box is tested against a single plane instead of a sphere around the camera.
    const Plane limit(data.shadowPlanes[5].normal, distance + data.viewPlaneOffset);
    return IntersectAABBPlanes(box, &limit, 1);
}

void AddShadowCaster(const SceneNode& node, const AABB& box, ShadowCasterCollection& collection, bool grow)
{
    BaseRenderer& renderer = *node.renderer;
    const ShadowCullData& data = *collection.cullData;
    Shader* replacement = data.replacementShader;
    // The tag id stays at -1 without a replacement shader or a tag, and that value selects the
    // branch below.
    const int tagID = replacement != nullptr && !data.replacementTag.empty() ? GetShaderTagID(data.replacementTag.c_str()) : -1;
    const std::int32_t firstPart = std::int32_t(collection.parts.size());

    const int materialCount = renderer.GetMaterialCount();
    for (int i = 0; i < materialCount; ++i)
    {
        Material* material = renderer.GetMaterial(i);
        if (material == nullptr)
            continue;
        Shader* shader = material->GetShader();
        int subShader = 0;
        if (replacement != nullptr && tagID >= 0)
        {
            // With a replacement tag, the material's own shader supplies the value to look up. If
            // the replacement has that value in subshader 2, the part uses 2; a missing shader, a
            // negative value or no matching subshader drops the slot.
            const std::int32_t value = shader != nullptr ? shader->GetTagValue(tagID, false) : -1;
            if (value < 0)
                continue;
            subShader = replacement->FindSubShaderWithTag(tagID, value);
            if (subShader == -1)
                continue;
            shader = replacement;
        }
        else if (replacement != nullptr)
        {
            // Without a usable tag the replacement applies to each material, even one that has no
            // shader, and subshader 0 is used.
            shader = replacement;
        }
        else if (shader != nullptr)
        {
            subShader = shader->GetActiveSubShaderIndex();
        }
        if (shader == nullptr || !shader->CastsShadows(subShader))
            continue;
        // The new element is uninitialized, so each of its fields has to be written here.
        ShadowCasterPart& part = *collection.parts.push_back_uninitialized();
        part.subsetIndex = renderer.GetSubsetIndex(i);
        part.subShaderIndex = subShader;
        part.shader = shader;
        part.material = material;
    }

    const std::int32_t endPart = std::int32_t(collection.parts.size());
    // No slot passed, so nothing was appended and a caster with an empty range is not created.
    if (endPart == firstPart)
        return;
    ShadowCaster& caster = *collection.casters.push_back_uninitialized();
    caster.node = &node;
    caster.worldAABB = &box;
    caster.firstPart = firstPart;
    caster.endPart = endPart;
    // Bit 0 is the default, so the caster is drawn for target 0 unless the mask is changed after
    // collection.
    caster.cascadeMask = 1;
    if (grow && collection.casterBounds != nullptr)
    {
        // Two opposite corners are enough to cover the box: centre 5 and extent 2 on one axis add
        // 7 and 3.
        collection.casterBounds->Encapsulate(box.GetCenter() + box.GetExtent());
        collection.casterBounds->Encapsulate(box.GetCenter() - box.GetExtent());
    }
}

bool CullPointLightCaster(void* context, const SceneNode& node, const AABB& box)
{
    ShadowCasterCollection& collection = *static_cast<ShadowCasterCollection*>(context);
    if (!IsShadowCasterCandidate(collection, node, box) ||
        !IntersectAABBSphere(box, Sphere(collection.lightPosition, collection.lightRange)))
        return false;
    // AddShadowCaster returns nothing, so a change in size is how the callback learns whether a
    // part was accepted.
    const std::size_t before = collection.casters.size();
    AddShadowCaster(node, box, collection, true);
    return collection.casters.size() != before;
}

bool CullSpotLightCaster(void* context, const SceneNode& node, const AABB& box)
{
    ShadowCasterCollection& collection = *static_cast<ShadowCasterCollection*>(context);
    if (!IsShadowCasterCandidate(collection, node, box) || !IntersectAABBFrustum(box, collection.spotPlanes))
        return false;
    BaseRenderer& renderer = *node.renderer;
    // The world matrix is used below, so it has to be brought up to date first.
    if (renderer.IsTransformDirty() || renderer.IsBoundsDirty())
    {
        renderer.UpdateTransformInfo();
        renderer.ClearDirtyFlags();
    }
    // The cone in the renderer's own space against its local bounds: a rotated box whose world
    // bounds touch the cone may still lie outside it.
    const TransformInfo& info = renderer.GetTransformInfo();
    Matrix4x4f lightClip;
    MultiplyMatrices4x4(&collection.spotProjection, &collection.spotWorldToLight, &lightClip);
    Matrix4x4f localClip;
    MultiplyMatrices4x4(&lightClip, &info.worldMatrix, &localClip);
    Plane localPlanes[6];
    // Planes taken from a local-to-clip matrix are in local space, so the local box can be tested
    // without transforming it.
    ExtractProjectionPlanes(localClip, localPlanes);
    if (!IntersectAABBFrustum(info.localAABB, localPlanes))
        return false;
    // A node with occlusion data sits in the occlusion kit's static set and does not grow the
    // bounds; without occlusion data (always, with the layer this engine has) every spot caster
    // grows them.
    const bool grow = node.occlusionIndex < 0;
    const std::size_t before = collection.casters.size();
    AddShadowCaster(node, box, collection, grow);
    return collection.casters.size() != before;
}

bool CullDirectionalLightCaster(void* context, const SceneNode& node, const AABB& box)
{
    ShadowCasterCollection& collection = *static_cast<ShadowCasterCollection*>(context);
    if (!IsShadowCasterCandidate(collection, node, box))
        return false;
    const std::size_t before = collection.casters.size();
    // The frustum test decides only whether the bounds grow. A caster outside the camera's view is
    // still collected, because its shadow may fall into it.
    AddShadowCaster(node, box, collection, IntersectAABBFrustum(box, collection.cullData->cameraPlanes));
    return collection.casters.size() != before;
}

void CollectShadowCasters(Light& light, ShadowCasterCollection& collection)
{
    ShadowCullData& data = *collection.cullData;
    Camera& camera = *data.camera;
    // A layer must be set in both masks: 0b0110 and 0b0011 leave 0b0010. The result is stored
    // because the candidate test reads it for each node.
    collection.cullingMask = light.cullingMask & camera.GetCullingMask();
    if (collection.cullingMask == 0)
        return;
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr)
        return;

    Plane planes[kMaxShadowCasterCullingPlanes];
    int planeCount = 0;
    CalculateLightShadowCullingPlanes(data.shadowPlanes, data.clipToWorld, data.cameraPosition, 1.0f, data.rangeToFarRatio,
        light, planes, planeCount);
    CullingParameters parameters;
    SetupCullingParametersFromCamera(camera, parameters, false, planes, planeCount);
    // These assignments must follow the setup call, so that the light's values replace those taken
    // from the camera.
    parameters.cullingMask = collection.cullingMask;
    parameters.cameraPosition = light.worldPosition;
    parameters.worldToClip = data.cameraWorldToClip;
    // Layer distances are applied in IsShadowCasterCandidate, measured from the camera. They are
    // cleared here because these parameters carry the light's position as the camera position.
    for (int i = 0; i < kLayerCount; ++i)
        parameters.layerCullDistances[i] = 0.0f;

    // A type that is neither point nor spot falls through to the directional callback.
    CullNodeCallback* callback = &CullDirectionalLightCaster;
    if (light.type == kShadowLightPoint)
    {
        collection.lightPosition = light.worldPosition;
        collection.lightRange = light.range;
        callback = &CullPointLightCaster;
    }
    else if (light.type == kShadowLightSpot)
    {
        collection.spotWorldToLight = light.worldToLight;
        Matrix4x4f perspective;
        perspective.SetPerspectiveCotangent(light.spotCotangent, 0.0001f, light.range);
        Matrix4x4f mirror;
        // The light looks along its positive z axis. The mirror turns a point at z = 5 in light
        // space into z = -5 before the perspective is applied.
        mirror.SetScale(Vector3f(1, 1, -1));
        MultiplyMatrices4x4(&perspective, &mirror, &collection.spotProjection);
        Matrix4x4f worldToClip;
        MultiplyMatrices4x4(&collection.spotProjection, &collection.spotWorldToLight, &worldToClip);
        // The planes are in world space, for the first, coarse test in the spot callback; the two
        // matrices stay in the collection for the exact test in local space.
        ExtractProjectionPlanes(worldToClip, collection.spotPlanes);
        callback = &CullSpotLightCaster;
    }
    // Room for every node at once: growing by doubling through thousands of casters costs more
    // than the culling itself.
    const std::size_t nodes = std::size_t(scene->GetNodeCount());
    if (collection.casters.capacity() < nodes)
        collection.casters.reserve(nodes);
    // One part per node is only a starting size; renderers with several accepted materials can
    // still make the array grow.
    if (collection.parts.capacity() < nodes)
        collection.parts.reserve(nodes);
    scene->CullRenderers(parameters, callback, &collection, nullptr);
}
