#pragma once
// Image filters and blits: the per-camera chain of callbacks that post-process the rendered image,
// and the full-screen quad that copies or processes one texture into a render target.
//
// A camera's ImageFilters (one per CameraRenderLoop) holds two arrays: filters that run right
// after opaque geometry and filters that run at the end of the camera's render, each ordered by
// the index of the filter's component among its game object's components. While the camera sets
// up its targets the chain takes two viewport-size textures from the temporary pool: textureA
// (with depth, the camera's intermediate target) and textureB (without depth). A chain run moves
// the image from texture to texture, each filter writing into the next, the last into the step's
// destination, recycling the source of each filter for the one after next; everything taken
// from the pool goes back to it when the run (or, for textureA and textureB, the camera's render)
// ends.
//
// A filter is a plain callback with the component it belongs to, so native code and the scripts'
// image-effect methods (bound by the scripting host) register the same way. The running chain's
// state is process-wide and saved around every run, so a filter may run a chain of its own.
//
// Main thread only.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class GfxDevice;
class Material;
class Object;
class RenderTexture;
class Texture;
struct CameraRenderLoop;

typedef void (*ImageFilterCallback)(Object* component, RenderTexture* source, RenderTexture* destination);

struct ImageFilter
{
    Object* component;
    ImageFilterCallback callback;
    bool transformsToLDR;
    bool afterOpaque;
};

class ImageFilters
{
public:
    ImageFilters();
    ~ImageFilters();
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    void Add(const ImageFilter& filter);
    void Remove(Object* component, ImageFilterCallback callback);
    bool HasFilters() const { return !opaqueFilters.empty() || !finalFilters.empty(); }
    // Takes textureA and textureB when a filter exists or force is set.
    void PrepareTextures(bool force, bool hdr, int antiAliasing);
    // The texture the camera renders into (forCapture false) or captures the back buffer into.
    RenderTexture* GetTargetTexture(bool intermediate, bool forCapture) const;
    // Hands textureA and textureB back to the pool.
    void ReleaseTextures();

    dynamic_array<ImageFilter> opaqueFilters;
    dynamic_array<ImageFilter> finalFilters;
    RenderTexture* textureA = nullptr;
    RenderTexture* textureB = nullptr;
    RenderTexture* currentTarget = nullptr;
    int antiAliasing = 1;
};

// The step after opaque geometry (opaqueStep true) or at the end of the camera's render.
void RunImageFilterStep(CameraRenderLoop& loop, RenderTexture* destination, bool opaqueStep);
// Runs one array of filters.
void RenderImageFilters(ImageFilters& filters, RenderTexture* destination, bool intermediate, bool opaqueStep,
    bool backBufferCopied, bool hdr);

// Copies source (any 2D texture) into destination (the back buffer for null) with
// "Hidden/BlitCopy". Without that shader one error is logged and nothing is copied.
void GraphicsBlit(Texture* source, RenderTexture* destination);
// Draws the material's pass (every pass for -1) as a full-screen quad over the destination.
void BlitWithMaterial(Texture* source, RenderTexture* destination, Material* material, int pass, bool setTarget);
void DrawFullScreenQuad(GfxDevice& device, bool flipVertically, float u, float v);
void SetBlitTarget(RenderTexture* texture, int flags);
