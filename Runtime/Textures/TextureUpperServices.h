#pragma once
// What the texture system asks of the libraries above it: of the shaders the texture environments
// that use a texture (its mip bias and UV scale pushed to them) and the built-in texture names a
// property may default to; of the procedural textures their reload with every texture's; of the
// cameras the back buffer's window rectangle (the camera being rendered is read through
// Runtime/Textures/CurrentCameraView.h). Each owner fills its fields from a registration in its own file,
// in the form Runtime/Utilities/UpperServices.h describes; a field nobody filled is reported once
// by name.

#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/UpperServices.h"

class TexEnv;
class Texture;

struct TextureUpperServices
{
    void (*setTexEnvMipBias)(TexEnv* env, float bias) = nullptr;
    void (*setTexEnvUVScale)(TexEnv* env, float u, float v) = nullptr;
    bool (*registerBuiltinTexture)(const char* name, Texture* texture) = nullptr;
    void (*cleanupBuiltinTextures)() = nullptr;
    void (*reloadProceduralMaterials)(bool unload, bool reload) = nullptr;
    // The camera registry's window rectangle (the back buffer); false without a registry.
    bool (*getCameraWindowRect)(Rectf& out) = nullptr;
};

TextureUpperServices& GetTextureUpperServices();

// A field of the table, or null after the report naming it.
#define TEXTURE_UPPER_SERVICE(FIELD) UpperService(GetTextureUpperServices().FIELD, "texture", #FIELD)
