/*
 * Generates small textures in code and keeps nothing but their IDs in one shared state block, so
 * the getters look the object up again at every call. Init runs per-texel fill callbacks through
 * CreateBuiltinTexture, builds the volume and cube textures by hand, stores the IDs and finally
 * calls RegisterWithDevice, which reads those IDs back to pair names with textures. An ID of 0
 * stands for a texture that was not made, and the lookups answer it with null or 0. Forget resets
 * the whole block, which is what allows Init to run a second time.
 */
#include "Runtime/Textures/BuiltinTextures.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/LightAttenuation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureUpperServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The shader library owns the texture environments the built-in names are registered as.

namespace
{
const int kHiddenBuiltin = 13;

struct BuiltinState
{
    bool initialized = false;
    // Instance IDs, to be resolved through the object system before use.
    SInt32 bump = 0, white = 0, black = 0, randomRotation = 0, red = 0, gray = 0, ramp = 0, halo = 0, lightFalloff = 0;
    SInt32 ditherMask = 0;
    // Indexed by texture dimension, so slots 0 and 1 stay 0. These are texture IDs as GetTextureID
    // returns them, not instance IDs like the fields above.
    std::int32_t defaultIDs[6] = {};
    // xorshift-128 state of seed 0: each word after the first is 1812433253 x previous + 1.
    std::uint32_t random[4] = { 0, 1, 0x6C078966u, 0x714ACB3Fu };
};

BuiltinState gBuiltins;

// Moves the four state words down by one and mixes the oldest and newest into the last. From the
// seed state the first call has t = 0 and returns 0x714AC516. The state is shared and unguarded,
// so the number of earlier calls decides every later result.
std::uint32_t NextRandom()
{
    std::uint32_t* s = gBuiltins.random;
    const std::uint32_t t = s[0] ^ (s[0] << 11);
    s[0] = s[1];
    s[1] = s[2];
    s[2] = s[3];
    s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
    return s[3];
}

// Zero is answered without a lookup.
Texture2D* BuiltinTextureOf(SInt32 instanceID)
{
    return instanceID == 0 ? nullptr : DynamicCastByClassID<Texture2D>(Object::IDToPointer(instanceID));
}

// Makes an object with its default settings and no pixels yet; the caller still has to initialise
// its size. The instance ID is assigned here, before any caller can store it in the state block.
template<class T>
T* NewHidden()
{
    T* object = NewObjectWithLabel<T>(kMemTexture);
    if (object == nullptr)
        return nullptr;
    AllocateAndRegisterInstanceID(object);
    object->Reset();
    object->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    object->SetHideFlags(kHiddenBuiltin);
    return object;
}

void SetRGBA(std::uint8_t* p, int r, int g, int b, int a)
{
    p[0] = std::uint8_t(r);
    p[1] = std::uint8_t(g);
    p[2] = std::uint8_t(b);
    p[3] = std::uint8_t(a);
}

// The colour is a template argument so that each instance is a plain function that fits the Fill
// pointer, which has no room for extra data. It writes four bytes, so the texture must have a
// four-byte format.
template<int R, int G, int B, int A>
void Solid(Texture2D*, std::uint8_t* p, int, int, int, int)
{
    SetRGBA(p, R, G, B, A);
}

// Maps -1..1 to 0..255 with rounding: -1 gives 0, 0 gives 128 and 1 gives 255. Values outside the
// range are clamped before the cast, since converting an out-of-range float to a byte is
// undefined.
std::uint8_t EncodeSigned(float v)
{
    return std::uint8_t(std::min(1.0f, std::max(0.0f, v * 0.5f + 0.5f)) * 255.0f + 0.5f);
}

// Stores a 2x2 rotation matrix per texel, row by row as cos, -sin, sin, cos. One random number is
// drawn per texel, so the pattern depends on the order in which the caller visits them.
void RandomRotation(Texture2D*, std::uint8_t* p, int, int, int, int)
{
    float scale;
    const std::uint32_t bits = 0x34000001u; // just above 2^-23
    std::memcpy(&scale, &bits, 4);
    // The low 23 bits become a fraction from 0 to 1. With the slightly enlarged scale the largest
    // value, 0x7FFFFF, rounds to exactly 1.0, where 2^-23 itself would stop just short of it.
    const float r = float(NextRandom() & 0x7FFFFF) * scale;
    const float angle = r * 6.2831855f;
    const float c = std::cos(angle), s = std::sin(angle);
    p[0] = EncodeSigned(c);
    p[1] = EncodeSigned(-s);
    p[2] = EncodeSigned(s);
    p[3] = EncodeSigned(c);
}

// The column number is the grey value, so the width has to be 256 for the ramp to run from 0 to
// 255 without wrapping in the byte cast.
void Ramp(Texture2D*, std::uint8_t* p, int x, int, int, int)
{
    SetRGBA(p, x, x, x, x);
}

// One minus the squared distance from the centre, with the half size as the unit. In a 64 x 64
// texture the texel (32, 32) gives 255, (48, 32) has d = 0.25 and gives 191, and anything at
// distance 1 or more is clamped to 0. Both sides must be at least 2, or the half size is zero.
void HaloFalloff(Texture2D*, std::uint8_t* p, int x, int y, int width, int height)
{
    const int hw = width / 2, hh = height / 2;
    const float nx = float(x - hw) / float(hw), ny = float(y - hh) / float(hh);
    const float d = nx * nx + ny * ny;
    p[0] = std::uint8_t((1.0f - std::min(1.0f, d)) * 255.0f + 0.5f);
}

// The divisor is the width Init asks for, so the curve is sampled from 0 up to 1023/1024; a
// different width needs a different divisor.
void LightFalloff8(Texture2D*, std::uint8_t* p, int x, int, int, int)
{
    p[0] = std::uint8_t(LightAttenuationCurve(float(x) / 1024.0f) * 255.0f + 0.5f);
}

// The same samples with 65535 steps instead of 255. The value is copied in the machine's byte
// order and takes two bytes per texel.
void LightFalloff16(Texture2D*, std::uint8_t* p, int x, int, int, int)
{
    const std::uint16_t v = std::uint16_t(LightAttenuationCurve(float(x) / 1024.0f) * 65535.0f + 0.5f);
    std::memcpy(p, &v, 2);
}

void ClampAndApply(Texture2D* texture)
{
    texture->GetSettings().m_WrapMode = 1;
    texture->ApplySettings();
}

// Turns a failed creation into the 0 that BuiltinTextureOf recognises.
SInt32 IDOf(const Object* object)
{
    return object ? object->GetInstanceID() : 0;
}
} // namespace

// Null means that no object could be created. If only InitTexture fails, the object is still
// returned, but unfilled and not uploaded, so a non-null result alone does not promise texels.
Texture2D* BuiltinTextures::CreateBuiltinTexture(int width, int height, int format, Fill fill, bool mipMap)
{
    Texture2D* texture = NewHidden<Texture2D>();
    if (texture == nullptr || !texture->InitTexture(width, height, format, mipMap ? 1 : 0, 1))
        return texture;
    texture->GetSettings().m_Aniso = 0;
    // The data size, not the device size: under restricted non-power-of-two support the device
    // size can be larger than the buffer.
    const int bpp = GetBytesFromTextureFormat(format);
    // The distance between texels is kept even for the 16-bit format because its fill writes a
    // whole 16-bit value. The other formats use their size as it is: texel (1, 2) of a 4-wide
    // RGBA32 texture starts at byte (2 * 4 + 1) * 4 = 36.
    const int step = format == kTexFormatAlphaLum16 ? bpp & ~1 : bpp;
    std::uint8_t* data = texture->GetRawImageData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            fill(texture, data + (std::size_t(y) * width + x) * std::size_t(step), x, y, width, height);
    // The loop has written the top level only, so a texture with mip levels needs the update that
    // also deals with the smaller ones.
    if (mipMap)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

void BuiltinTextures::Init()
{
    if (gBuiltins.initialized)
        return;
    // Set before the work, so textures that fail to be made are not tried again by later calls;
    // they stay at 0 until Forget.
    gBuiltins.initialized = true;
    const GraphicsCaps& caps = GetGraphicsCaps();

    // A normal pointing straight out: 127 decodes to about -0.004 in x and y, and 255 to 1 in z.
    gBuiltins.bump = IDOf(CreateBuiltinTexture(4, 4, kTexFormatRGBA32, &Solid<127, 127, 255, 127>, false));
    gBuiltins.white = IDOf(CreateBuiltinTexture(4, 4, kTexFormatRGBA32, &Solid<255, 255, 255, 255>, false));
    gBuiltins.black = IDOf(CreateBuiltinTexture(4, 4, kTexFormatRGBA32, &Solid<0, 0, 0, 0>, false));
    // The only fill that uses the generator, so adding or reordering the other textures leaves its
    // texels unchanged.
    gBuiltins.randomRotation = IDOf(CreateBuiltinTexture(16, 16, kTexFormatRGBA32, &RandomRotation, false));
    gBuiltins.red = IDOf(CreateBuiltinTexture(4, 4, kTexFormatRGBA32, &Solid<255, 0, 0, 0>, true));
    gBuiltins.gray = IDOf(CreateBuiltinTexture(4, 4, kTexFormatRGBA32, &Solid<127, 127, 127, 127>, false));

    Texture2D* ramp = CreateBuiltinTexture(256, 2, kTexFormatRGBA32, &Ramp, false);
    if (ramp)
        ClampAndApply(ramp);
    gBuiltins.ramp = IDOf(ramp);
    Texture2D* halo = CreateBuiltinTexture(64, 64, kTexFormatAlpha8, &HaloFalloff, false);
    if (halo)
        ClampAndApply(halo);
    gBuiltins.halo = IDOf(halo);
    // Format and fill have to be chosen together: the 16-bit fill writes two bytes per texel and
    // would overrun a one-byte format.
    const bool sixteenBit = caps.supportsTextureFormat[kTexFormatAlphaLum16];
    Texture2D* falloff = CreateBuiltinTexture(1024, 1, sixteenBit ? kTexFormatAlphaLum16 : kTexFormatAlpha8,
        sixteenBit ? &LightFalloff16 : &LightFalloff8, false);
    if (falloff)
        ClampAndApply(falloff);
    gBuiltins.lightFalloff = IDOf(falloff);

    Texture2D* default2D = CreateBuiltinTexture(16, 16, kTexFormatRGBA32, &Solid<128, 128, 128, 128>, false);
    // Dimension 5 accepts any texture, and the 2D one serves for it.
    gBuiltins.defaultIDs[2] = gBuiltins.defaultIDs[5] = default2D ? default2D->GetTextureID() : 0;

    if (DeviceSupportsVolumeTextures())
    {
        if (Texture3D* volume = NewHidden<Texture3D>())
        {
            if (volume->InitTexture(1, 1, 1, kTexFormatRGBA32, false))
            {
                SetRGBA(volume->GetImageData(), 128, 128, 128, 128);
                volume->UpdateImageData(false);
            }
            gBuiltins.defaultIDs[3] = volume->GetTextureID();
        }
    }
    if (caps.maxCubeMapSize > 0)
    {
        if (Cubemap* cube = NewHidden<Cubemap>())
        {
            if (cube->InitCubemap(1, 1, kTexFormatRGBA32, 0))
            {
                // Each face is a single texel, so one write fills it completely.
                for (int face = 0; face < 6; ++face)
                    SetRGBA(cube->GetImageData(face), 128, 128, 128, 128);
                cube->UpdateImageDataDontTouchMipmap();
                cube->GetSettings().m_WrapMode = 1;
                cube->ApplySettings();
            }
            gBuiltins.defaultIDs[4] = cube->GetTextureID();
        }
    }
    if (DeviceSupportsVolumeTextures())
    {
        if (Texture3D* dither = NewHidden<Texture3D>())
        {
            dither->GetSettings().m_FilterMode = 0;
            dither->GetSettings().m_Aniso = 0;
            dither->ApplySettings();
            if (dither->InitTexture(4, 4, 16, kTexFormatAlpha8, false))
            {
                // The order in which the 16 texels of a 4 x 4 slice switch on. Ranks 0 to 7 occur
                // once each; 9 is larger than any i in the loop, so those eight texels stay off
                // throughout the lower half.
                static const int kPattern[16] = { 0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5 };
                std::uint8_t* data = dither->GetImageData();
                for (int i = 0; i < 8; ++i)
                    for (int j = 0; j < 16; ++j)
                    {
                        // Slice i lights the texels whose rank is below i, and slice 15 - i lights
                        // the complement. For i = 3, slice 3 has texels 0, 8 and 10 on, and slice
                        // 12 has the other 13. Coverage thus grows from 0 texels in slice 0 to 16
                        // in slice 15.
                        data[i * 16 + j] = kPattern[j] < i ? 255 : 0;
                        data[(15 - i) * 16 + j] = kPattern[j] >= i ? 255 : 0;
                    }
                dither->UpdateImageData(false);
            }
            gBuiltins.ditherMask = dither->GetInstanceID();
        }
    }
    // Has to come last, because it reads the IDs stored above.
    RegisterWithDevice();
}

void BuiltinTextures::RegisterWithDevice()
{
    // The built-in texture names a texture property may use as its default, or bind directly.
    auto registerBuiltin = TEXTURE_UPPER_SERVICE(registerBuiltinTexture);
    // Without the service the names are not registered, but the textures exist and the getters
    // work.
    if (registerBuiltin == nullptr)
        return;
    // Built anew on each call so that the pointers are current. Several names may share one
    // texture: both spellings of grey, and the lightmap names, which fall back to black.
    const struct
    {
        const char* name;
        Texture* texture;
    } names[] = {
        { "white", GetWhiteTexture() }, { "black", GetBlackTexture() }, { "red", GetRedTexture() },
        { "gray", GetGrayTexture() }, { "grey", GetGrayTexture() }, { "grayscaleRamp", GetGrayscaleRampTexture() },
        { "greyscaleRamp", GetGrayscaleRampTexture() }, { "bump", GetBumpTexture() }, { "lightmap", GetBlackTexture() },
        { "orvel_Lightmap", GetBlackTexture() }, { "orvel_LightmapInd", GetBlackTexture() },
        { "orvel_LightmapThird", GetBlackTexture() },
        { "_DitherMaskLOD", gBuiltins.ditherMask == 0 ? nullptr : DynamicCastByClassID<Texture>(Object::IDToPointer(gBuiltins.ditherMask)) },
        { "orvel_RandomRotation16", GetRandomRotationTexture() },
    };
    // Textures that were not made are left out, such as the dither mask on a device without volume
    // textures.
    for (const auto& entry : names)
        if (entry.texture)
            registerBuiltin(entry.name, entry.texture);
}

// The registered names are cleared before the IDs are dropped. The objects themselves are not
// destroyed here. The generator returns to its seed too, so the next Init produces the same noise.
void BuiltinTextures::Forget()
{
    if (auto cleanupBuiltins = TEXTURE_UPPER_SERVICE(cleanupBuiltinTextures))
        cleanupBuiltins();
    gBuiltins = BuiltinState();
}

// This getter and those below return null before Init has run and after Forget.
Texture2D* BuiltinTextures::GetWhiteTexture() { return BuiltinTextureOf(gBuiltins.white); }
Texture2D* BuiltinTextures::GetBlackTexture() { return BuiltinTextureOf(gBuiltins.black); }
Texture2D* BuiltinTextures::GetRedTexture() { return BuiltinTextureOf(gBuiltins.red); }
Texture2D* BuiltinTextures::GetGrayTexture() { return BuiltinTextureOf(gBuiltins.gray); }
Texture2D* BuiltinTextures::GetBumpTexture() { return BuiltinTextureOf(gBuiltins.bump); }
Texture2D* BuiltinTextures::GetGrayscaleRampTexture() { return BuiltinTextureOf(gBuiltins.ramp); }
Texture2D* BuiltinTextures::GetRandomRotationTexture() { return BuiltinTextureOf(gBuiltins.randomRotation); }
Texture2D* BuiltinTextures::GetLightFalloffTexture() { return BuiltinTextureOf(gBuiltins.lightFalloff); }
Texture2D* BuiltinTextures::GetHaloFalloffTexture() { return BuiltinTextureOf(gBuiltins.halo); }

std::int32_t BuiltinTextures::GetBlackTextureID()
{
    const Texture2D* black = GetBlackTexture();
    return black ? black->GetTextureID() : 0;
}

std::int32_t BuiltinTextures::GetDefaultTextureIDForDimension(int dimension)
{
    // The range test also keeps the index inside the six-entry array.
    return dimension >= 2 && dimension <= 5 ? gBuiltins.defaultIDs[dimension] : 0;
}

std::int32_t BuiltinTextures::GetDitherMaskInstanceID()
{
    return gBuiltins.ditherMask;
}

Texture2D* GetBuiltinWhiteTexture() { return BuiltinTextures::GetWhiteTexture(); }
Texture2D* GetBuiltinBlackTexture() { return BuiltinTextures::GetBlackTexture(); }
Texture2D* GetLightFalloffTexture() { return BuiltinTextures::GetLightFalloffTexture(); }
Texture2D* GetHaloFalloffTexture() { return BuiltinTextures::GetHaloFalloffTexture(); }
