#pragma once
// What the texture system asks of the libraries above it: of the shaders the texture environments
// that use a texture (its mip bias and UV scale pushed to them) and the built-in texture names a
// property may default to; of the procedural textures their reload with every texture's; of the
// cameras the back buffer's window rectangle and the view of the camera being rendered (render
// textures, the temporary pool). Each owner fills its fields from a registration in its own file,
// in the form Runtime/Utilities/UpperServices.h describes; a field nobody filled is reported once
// by name.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/UpperServices.h"

class TexEnv;
class Texture;

// What code below the cameras (render textures, the temporary pool, grab passes) reads of the
// camera being rendered.
struct CurrentCameraView
{
    Rectf pixelViewport;    // window offset excluded
    Rectf renderTargetRect; // the rectangle drawn into on the current target
    Matrix4x4f projection;
    bool hdr;               // the camera renders in high dynamic range this render
};

struct TextureUpperServices
{
    void (*setTexEnvMipBias)(TexEnv* env, float bias) = nullptr;
    void (*setTexEnvUVScale)(TexEnv* env, float u, float v) = nullptr;
    bool (*registerBuiltinTexture)(const char* name, Texture* texture) = nullptr;
    void (*cleanupBuiltinTextures)() = nullptr;
    void (*reloadProceduralMaterials)(bool unload, bool reload) = nullptr;
    // The camera registry's window rectangle (the back buffer); false without a registry.
    bool (*getCameraWindowRect)(Rectf& out) = nullptr;
    // False when no camera is current.
    bool (*getCurrentCameraView)(CurrentCameraView& out) = nullptr;
};

TextureUpperServices& GetTextureUpperServices();

// A field of the table, or null after the report naming it.
#define TEXTURE_UPPER_SERVICE(FIELD) UpperService(GetTextureUpperServices().FIELD, "texture", #FIELD)
