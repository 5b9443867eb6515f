#pragma once
// The per-camera render state and the per-material draw records that the render loops consume.
//
// Collection turns every visible node into one RenderQueueEntry per material slot and splits them
// at queue 2500: queues up to 2500 are opaque and drawn first, queues 2501 to 4999 are transparent
// and drawn back to front after the skybox. The arrays are emptied, not freed, between renders,
// so their capacity settles at the largest scene seen.

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class Material;
class Object;
class Shader;
class ForwardRenderLoop;
class PrePassRenderLoop;
class VertexLitRenderLoop;
struct VisibleRendererNode;

enum
{
    kQueueIndexMin = 0,
    kGeometryQueueIndexMax = 2500,
    kQueueIndexMax = 5000
};

struct RenderQueueEntry
{
    Material* material;
    std::int16_t queue;
    std::int16_t subsetIndex;
    std::int16_t subShaderIndex; // -1: the material's own shader
    std::int16_t materialSlot;
    std::uint16_t lightmapIndex; // 255 when none
    std::int32_t staticBatchIndex;
    float sortDistance;
    float viewDistance;
    const VisibleRendererNode* node;
    Shader* shader;
};

struct CameraRenderLoop
{
    enum { kMaxTemporaryTextures = 8 };

    explicit CameraRenderLoop(Camera& owner);
    ~CameraRenderLoop();
    CameraRenderLoop(const CameraRenderLoop&) = delete;
    CameraRenderLoop& operator=(const CameraRenderLoop&) = delete;

    // Keeps a temporary render texture until the camera's render ends; false (with an error) when
    // all slots are taken, and the caller keeps the texture.
    bool AddTemporaryTexture(Object* texture);
    void ReleaseTemporaryTextures();
    int GetTemporaryTextureCount() const { return temporaryTextureCount; }

    Camera* camera;
    Matrix4x4f worldToCamera;
    Rectf pixelRect;
    Vector3f cameraPosition;
    bool orthographicSorting;
    bool callbacksSuppressed;
    bool replacementInUse;
    std::int32_t rangeStart;
    std::int32_t rangeEnd;
    ShadowCullData shadowCullData;
    dynamic_array<RenderQueueEntry> opaqueEntries;
    dynamic_array<RenderQueueEntry> transparentEntries;
    PrePassRenderLoop* prePassLoop;
    ForwardRenderLoop* forwardLoop;
    VertexLitRenderLoop* vertexLitLoop;
    Object* temporaryTextures[kMaxTemporaryTextures];
    int temporaryTextureCount;
    ImageFilters imageFilters;
};

// Whether the renderer left the scene (destroyed or disabled by a script callback) since the
// camera's render began: its node and queue entries are stepped over, the pointer never used.
bool IsRendererGoneDuringRender(const CameraRenderLoop& loop, const BaseRenderer* renderer);
// Removes the entries whose renderer is gone.
void DropEntriesOfGoneRenderers(const CameraRenderLoop& loop, dynamic_array<RenderQueueEntry>& entries);

// Clamps a render queue into the entry's 16-bit field (a shader's "Queue" tag may give more).
std::int16_t ClampRenderQueue(std::int32_t queue);

// Draws the nodes with the replacement shader: with a tag, each material's shader must carry the
// tag and the replacement a sub-shader with the same value (else the material is skipped); without
// one, sub-shader 0. Items draw by sub-shader, nearest first; nothing is lit or batched.
void RenderNodesWithReplacement(CameraRenderLoop& loop, const VisibleRendererNode* nodes, std::size_t nodeCount,
    Shader& replacement, const char* tag);
// The same for queue entries, ordered by their own sort distance and drawn with their material slot.
void RenderEntriesWithReplacement(CameraRenderLoop& loop, const dynamic_array<RenderQueueEntry>& entries,
    Shader& replacement, const char* tag);

// Collects and draws the camera's visible nodes (rendering path 0 vertex-lit, 1 forward, 2 light
// pre-pass).
void RenderVisibleObjects(CameraRenderLoop& loop, int renderingPath, const VisibleRendererNode* nodes,
    std::size_t nodeCount, bool callbacksSuppressed, Shader* replacementShader, const char* replacementTag);
