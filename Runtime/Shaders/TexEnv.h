#pragma once
// Texture environments: the run-time state of one texture property. A TexEnv knows which
// texture it shows and with which dimension, the property's texture transform (scale and offset,
// or a whole matrix, possibly read from another property), its texture-coordinate generation,
// and the texture's UV scale and mip bias. Property sheets own one per texture property, the
// built-in textures register one per built-in name ("white", "bump", ...), and every texture
// keeps the list of environments showing it so that a change of its mip bias or UV scale
// reaches every user at once.
//
// Drawing turns an environment into a TextureStageRecord (FillStageRecord) that the device binds
// on a texture unit. Main thread only.

#include "Runtime/GfxDevice/ShaderPropertyFetch.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>
#include <string>

class Texture;
class TexEnv;
namespace Tintcraft
{
class PropertySheet;
}

// Texture dimensions as texture properties declare them.
enum TextureDimension : std::int32_t
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDimAny = 5
};

// "NONE", "1D", "2D", "3D", "cubemap", "any"; "" outside 0-5.
const char* GetTextureDimensionName(int dimension);

// What a texture property declares about its texture (from the shader's Properties block).
struct TexEnvDefaults
{
    std::string matrixName;     // property holding the texture matrix; empty: none
    std::string defaultTexture; // texture used while none is assigned ("white", "bump", ...)
    std::int32_t dimension = kTexDim2D;
    std::int32_t texGen = 0;
};

class TexEnv
{
public:
    TexEnv();
    explicit TexEnv(const TexEnvDefaults& defaults);
    // Copies the binding and the transform and registers with the other's texture; no owner sheet.
    TexEnv(const TexEnv& other);
    TexEnv& operator=(const TexEnv&) = delete;
    ~TexEnv();

    // Binds a texture by ID (0: none, the default texture is then used). With a texture object
    // the UV scale and mip bias come from it and the environment registers as its user.
    // scaleOffsetVector (may be null): the sheet's "_ST" value this environment keeps in step.
    void SetTexture(std::int32_t textureID, std::int32_t dimension, Texture* texture, float* scaleOffsetVector);
    // A raw device texture (render loops showing a render target): no texture object.
    void SetTextureInfo(std::int32_t textureID, float uScale, float vScale);
    // Binds the texture (or none) and writes its texel vector (1/width, 1/height, width, height)
    // to outTexelVector (may be null) and to the device's built-in vector builtinVectorIndex (-1: none).
    void SetTextureObject(Texture* texture, float* outTexelVector, int builtinVectorIndex);

    void SetMipBias(float bias);
    void SetUVScale(float u, float v);
    void SetScale(float x, float y);
    void SetOffset(float x, float y);
    void SetScaleOffsetComponent(int index, float value);
    void SetMatrix(const Matrix4x4f& matrix);
    void ResetTransform();
    void SetTexGen(std::int32_t mode) { m_TexGen = mode; }

    // The stage record to bind: the texture (the default texture of the declared dimension when
    // none is bound), the binding value passed through, the dimension, texture generation, mip
    // bias and the transform resolved against the sheet (with the UV scale applied).
    void FillStageRecord(std::int32_t bindingValue, const Tintcraft::PropertySheet* properties,
        TextureStageRecord& outRecord) const;

    std::int32_t GetDimension() const { return m_Dimension; }
    std::int32_t GetDeclaredDimension() const { return m_DeclaredDimension; }
    void SetDeclaredDimension(std::int32_t dimension) { m_DeclaredDimension = dimension; }
    std::int32_t GetTextureID() const { return m_TextureID; }
    std::int32_t GetUsedTextureID() const { return m_UsedTextureID; }
    Texture* GetTexture() const { return m_Texture; }
    const float* GetScaleOffset() const { return m_ScaleOffset; }
    const float* GetUVScale() const { return m_UVScale; }
    float GetMipBias() const { return m_MipBias; }
    bool IsIdentity() const { return m_IsIdentity; }
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    std::int32_t GetMatrixProperty() const { return m_MatrixProperty; }
    std::int32_t GetTexGen() const { return m_TexGen; }
    std::int32_t GetDefaultTexture() const { return m_DefaultTexture; }
    // Has a texture assigned (not only its declared default) with the dimension asked for (any
    // dimension for kTexDimAny).
    bool IsUsable(std::int32_t dimension) const;

    Tintcraft::PropertySheet* GetOwnerSheet() const { return m_OwnerSheet; }
    void SetOwnerSheet(Tintcraft::PropertySheet* sheet) { m_OwnerSheet = sheet; }
    float* GetScaleOffsetVector() const { return m_ScaleOffsetVector; }
    void SetScaleOffsetVector(float* vector) { m_ScaleOffsetVector = vector; }
    // Writes (u scale x scale x, v scale x scale y, offset x, offset y) to the "_ST" value.
    void WriteScaleOffsetVector() const;

    // Texture's user list bookkeeping (Texture::AttachTexEnv / DetachTexEnv write these).
    void SetTextureLink(Texture* texture, std::int32_t index)
    {
        m_Texture = texture;
        m_TextureUserIndex = index;
    }
    std::int32_t GetTextureUserIndex() const { return m_TextureUserIndex; }

    // One environment per dimension 0-5 without a texture: what a property found nowhere reads.
    static TexEnv& GetDefault(int dimension);
    // The environment registered for a built-in texture name (index in the device's built-in
    // texture table), or null.
    static TexEnv* GetBuiltin(int index);
    // Registers the texture under a built-in texture name; false when the name is not one.
    static bool RegisterBuiltin(const char* name, Texture* texture);
    // Frees the built-in environments (shader runtime shutdown).
    static void CleanupBuiltins();

private:
    void Detach();
    void MarkOwnerDirty();

    std::int32_t m_Dimension = kTexDimNone;
    std::int32_t m_DeclaredDimension = kTexDimAny;
    std::int32_t m_TextureID = 0;
    std::int32_t m_UsedTextureID = 0;
    Texture* m_Texture = nullptr;
    std::int32_t m_TextureUserIndex = -1;
    Tintcraft::PropertySheet* m_OwnerSheet = nullptr;
    float* m_ScaleOffsetVector = nullptr;
    float m_UVScale[2] = { 1, 1 };
    float m_MipBias = 0.0f;
    Matrix4x4f m_Matrix = Matrix4x4f::identity;
    std::int32_t m_MatrixProperty = -1;
    float m_ScaleOffset[4] = { 1, 1, 0, 0 };
    bool m_IsIdentity = true;
    std::int32_t m_TexGen = 0;
    std::int32_t m_DefaultTexture = -1;
};

// What the textures reach of their environments (the shader library owns TexEnv).
void TexEnvSetMipBias(TexEnv* env, float bias);
void TexEnvSetUVScale(TexEnv* env, float u, float v);
// Registration of a generated texture under a built-in texture name.
bool TexEnvRegisterBuiltinTexture(const char* name, Texture* texture);
// Forgets every built-in registration (the built-in textures are being forgotten).
void TexEnvCleanupBuiltins();
