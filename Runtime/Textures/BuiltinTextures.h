#pragma once
// The textures no asset provides, generated once in code from per-pixel fills: white, black,
// grey, red, a flat normal map, a grey ramp, the light and halo falloff curves, a random-rotation
// noise, and the default texture of each dimension for texture properties without a texture.
// On a device with volume textures also a default volume and the level-of-detail dither mask.
//
// Main thread only. The generated objects are hidden (hide flags 13) and readable, so a change
// of the mip skip levels re-uploads them from memory like any other texture. The random rotation
// noise comes from a fixed-seed generator: the same texels on every run. They are registered as
// the built-in texture parameters, so a texture property can name them ("white", "bump", ...);
// the render settings bind the two falloff textures themselves.

#include <cstdint>

class Texture2D;

class BuiltinTextures
{
public:
    // Fill of one texel: (texture, texel address, x, y, width, height).
    typedef void (*Fill)(Texture2D* texture, std::uint8_t* texel, int x, int y, int width, int height);

    // Generates everything and registers the built-in texture names ("white", "bump", ...) with
    // the shader runtime; later calls return at once.
    static void Init();
    // Registers the generated textures under their built-in names again (after the shader
    // runtime forgot them).
    static void RegisterWithDevice();
    // Forgets the generated objects (after the object system was torn down) so Init runs again.
    static void Forget();

    static Texture2D* GetWhiteTexture();
    static Texture2D* GetBlackTexture();
    static Texture2D* GetRedTexture();
    static Texture2D* GetGrayTexture();
    static Texture2D* GetBumpTexture();
    static Texture2D* GetGrayscaleRampTexture();
    static Texture2D* GetRandomRotationTexture();
    static Texture2D* GetLightFalloffTexture();
    static Texture2D* GetHaloFalloffTexture();
    static std::int32_t GetBlackTextureID();
    // Dimension 2, 3 (volume), 4 (cube) or 5 (any, the 2D default); 0 when none was made.
    static std::int32_t GetDefaultTextureIDForDimension(int dimension);
    // Instance ID of the dither mask volume (0 when not made).
    static std::int32_t GetDitherMaskInstanceID();

    // A hidden texture filled texel by texel over its data size, then uploaded.
    static Texture2D* CreateBuiltinTexture(int width, int height, int format, Fill fill, bool mipMap);
};

Texture2D* GetBuiltinWhiteTexture();
Texture2D* GetBuiltinBlackTexture();
Texture2D* GetLightFalloffTexture();
Texture2D* GetHaloFalloffTexture();
