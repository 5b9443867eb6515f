#pragma once
// The camera's render loop: turns one camera's culling output into queue entries and draws the
// opaque range, the skybox and the transparent range through the loop of the camera's rendering
// path. Every camera owns one CameraRenderLoop, created with the camera and destroyed with it.
//
// The camera reaches the loop through these functions, so the camera's code does not depend on
// the loops' internals.

#include <cstddef>

class Camera;
class Shader;
struct CameraRenderLoop;
struct VisibleRendererNode;

// Rendering paths (a camera's -1 means the player settings' path).
enum RenderingPath
{
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathPrePass = 2
};

CameraRenderLoop* CreateCameraRenderLoop(Camera& camera);
void DeleteCameraRenderLoop(CameraRenderLoop* loop);
// Draws the visible nodes of the camera's last cull (`nodeCount` records from `nodes`) with
// `renderingPath`; the replacement shader may be null and the tag null or empty.
void DoRenderLoop(CameraRenderLoop& loop, int renderingPath, const VisibleRendererNode* nodes, std::size_t nodeCount,
    bool callbacksSuppressed, Shader* replacementShader, const char* replacementTag);
// Hands every temporary render texture kept during the camera's render back to the pool.
void CameraRenderLoopReleaseTemporaryTextures(CameraRenderLoop& loop);
