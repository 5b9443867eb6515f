/*
 * Keeps the binding and transform of texture properties and resolves them into stage records for
 * drawing. SetTexture settles which texture ID is used, falling back to a built-in or global
 * environment, and links the environment into the texture's user list; Detach undoes that link.
 * The transform setters keep m_ScaleOffset and m_Matrix, and FillStageRecord later combines the
 * matrix with the UV scale. Built-in environments live in s_Builtins, are also published to the
 * device, and are reached by the textures through function pointers filled in at the end.
 */
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Textures/TextureUpperServices.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
const char* const kDimensionNames[6] = { "NONE", "1D", "2D", "3D", "cubemap", "any" };

// Built-in texture names, by their index in the device's built-in texture table.
std::unique_ptr<TexEnv> s_Builtins[kShaderTexEnvCount];

bool NearlyEqual(float a, float b)
{
    return std::fabs(a - b) <= 1e-6f;
}
} // namespace

const char* GetTextureDimensionName(int dimension)
{
    return dimension >= 0 && dimension < 6 ? kDimensionNames[dimension] : "";
}

TexEnv::TexEnv() = default;

TexEnv::TexEnv(const TexEnvDefaults& defaults)
{
    m_Dimension = m_DeclaredDimension = defaults.dimension;
    // With no default name m_DefaultTexture stays -1, which makes SetTexture skip the fallback
    // lookup.
    if (!defaults.defaultTexture.empty())
        m_DefaultTexture = FastPropertyName::Intern(defaults.defaultTexture);
    if (!defaults.matrixName.empty())
    {
        m_MatrixProperty = FastPropertyName::Intern(defaults.matrixName);
        // The property's value is read only when a stage record is filled, so identity cannot be
        // assumed here.
        m_IsIdentity = false;
    }
    m_TexGen = defaults.texGen;
}

// The texture link is left out of the initialisers because the user index belongs to the source's
// entry in the texture's list; AttachTexEnv gives the copy its own. The scale-offset pointer also
// stays null, so the copy does not write into the source's sheet value.
TexEnv::TexEnv(const TexEnv& other)
    : m_Dimension(other.m_Dimension), m_DeclaredDimension(other.m_DeclaredDimension), m_TextureID(other.m_TextureID),
      m_UsedTextureID(other.m_UsedTextureID), m_MipBias(other.m_MipBias), m_Matrix(other.m_Matrix),
      m_MatrixProperty(other.m_MatrixProperty), m_IsIdentity(other.m_IsIdentity), m_TexGen(other.m_TexGen),
      m_DefaultTexture(other.m_DefaultTexture)
{
    std::memcpy(m_UVScale, other.m_UVScale, sizeof(m_UVScale));
    std::memcpy(m_ScaleOffset, other.m_ScaleOffset, sizeof(m_ScaleOffset));
    if (other.m_Texture)
        other.m_Texture->AttachTexEnv(this);
}

TexEnv::~TexEnv()
{
    Detach();
}

void TexEnv::Detach()
{
    // The stored index identifies this environment's entry in the texture's user list. Clearing
    // both fields afterwards makes a second Detach do nothing.
    if (m_Texture)
        m_Texture->DetachTexEnv(this, m_TextureUserIndex);
    m_Texture = nullptr;
    m_TextureUserIndex = -1;
}

bool TexEnv::IsUsable(std::int32_t dimension) const
{
    // Tests m_TextureID rather than m_UsedTextureID, so a fallback texture does not count as
    // assigned.
    return m_TextureID != 0 && (dimension == kTexDimAny || m_Dimension == dimension);
}

void TexEnv::SetTexture(std::int32_t textureID, std::int32_t dimension, Texture* texture, float* scaleOffsetVector)
{
    m_ScaleOffsetVector = scaleOffsetVector;
    m_TextureID = textureID;
    m_UsedTextureID = textureID;
    // The fallback is resolved at this call and only its ID is kept. Built-in names are looked up
    // in s_Builtins, other names in the global property sheet. If neither has one, the used ID is
    // 0 and FillStageRecord picks a texture by declared dimension.
    if (textureID == 0 && m_DefaultTexture != -1)
    {
        const TexEnv* fallback = nullptr;
        if (FastPropertyName::IsBuiltinID(m_DefaultTexture))
            fallback = GetBuiltin(FastPropertyName::GetBuiltinIndex(m_DefaultTexture));
        else if (const Tintcraft::PropertySheet* global = Tintcraft::GetGlobalProperties())
            fallback = global->FindTexEnv(m_DefaultTexture);
        m_UsedTextureID = fallback ? fallback->m_UsedTextureID : 0;
    }
    m_Dimension = dimension;
    // Reset first, so that binding without a texture object does not inherit the previous
    // texture's values.
    m_UVScale[0] = m_UVScale[1] = 1.0f;
    m_MipBias = 0.0f;
    if (texture == nullptr)
    {
        Detach();
        return;
    }
    m_UVScale[0] = texture->GetUVScale().x;
    m_UVScale[1] = texture->GetUVScale().y;
    m_MipBias = texture->GetMipBias();
    // Rebinding the same texture keeps its existing entry instead of adding a second. For a
    // different one, Detach must come first, because attaching overwrites the link needed to leave
    // the old list.
    if (m_Texture != texture)
    {
        Detach();
        texture->AttachTexEnv(this);
    }
    // A mismatch is only reported; the binding made above stays in place.
    if (m_DeclaredDimension != kTexDimAny && m_DeclaredDimension != texture->GetDimension())
    {
        std::string message = "Error assigning ";
        message += GetTextureDimensionName(texture->GetDimension());
        message += " texture to ";
        message += GetTextureDimensionName(m_DeclaredDimension);
        message += " texture property: Dimensions must match";
        ErrorString(message.c_str());
    }
}

void TexEnv::SetTextureInfo(std::int32_t textureID, float uScale, float vScale)
{
    m_UsedTextureID = textureID;
    m_MipBias = 0.0f;
    // Leaving the old texture's user list keeps its later mip bias or UV scale changes from
    // overwriting the values set here.
    Detach();
    m_UVScale[0] = uScale;
    m_UVScale[1] = vScale;
    m_ScaleOffsetVector = nullptr;
}

void TexEnv::SetTextureObject(Texture* texture, float* outTexelVector, int builtinVectorIndex)
{
    if (texture == nullptr)
    {
        // Returns before the texel vectors are written, so with no texture both destinations keep
        // their earlier contents.
        SetTexture(0, 0, nullptr, nullptr);
        return;
    }
    SetTexture(texture->GetTextureID(), texture->GetDimension(), texture, nullptr);
    const float width = float(texture->GetGLWidth());
    const float height = float(texture->GetGLHeight());
    // A 256x128 texture gives (0.00390625, 0.0078125, 256, 128). A zero size gives 1 instead of a
    // division by zero.
    const float texel[4] = { width > 0 ? 1.0f / width : 1.0f, height > 0 ? 1.0f / height : 1.0f, width, height };
    if (outTexelVector)
        std::memcpy(outTexelVector, texel, sizeof(texel));
    if (builtinVectorIndex >= 0 && builtinVectorIndex < kShaderVecCount)
        if (GfxDevice* device = GetGfxDevice())
            device->GetBuiltinParamValues().SetVectorParam(builtinVectorIndex, Vector4f(texel[0], texel[1], texel[2], texel[3]));
}

void TexEnv::SetMipBias(float bias)
{
    m_MipBias = bias;
}

void TexEnv::SetUVScale(float u, float v)
{
    m_UVScale[0] = u;
    m_UVScale[1] = v;
    WriteScaleOffsetVector();
}

void TexEnv::WriteScaleOffsetVector() const
{
    if (m_ScaleOffsetVector == nullptr)
        return;
    // With UV scale (0.5, 1) and scale and offset (2, 3, 0.1, 0.2) this writes (1, 3, 0.1, 0.2).
    m_ScaleOffsetVector[0] = m_UVScale[0] * m_ScaleOffset[0];
    m_ScaleOffsetVector[1] = m_UVScale[1] * m_ScaleOffset[1];
    m_ScaleOffsetVector[2] = m_ScaleOffset[2];
    m_ScaleOffsetVector[3] = m_ScaleOffset[3];
}

void TexEnv::SetScale(float x, float y)
{
    // Values within 1e-6 of 1 are snapped to exactly 1. The identity flag is left alone, since an
    // offset or a whole matrix may still be in effect; among the setters only ResetTransform turns
    // it back on.
    if (NearlyEqual(x, 1.0f) && NearlyEqual(y, 1.0f))
    {
        m_ScaleOffset[0] = m_ScaleOffset[1] = 1.0f;
        m_Matrix.Get(0, 0) = 1.0f;
        m_Matrix.Get(1, 1) = 1.0f;
        return;
    }
    m_ScaleOffset[0] = x;
    m_ScaleOffset[1] = y;
    m_IsIdentity = false;
    m_Matrix.Get(0, 0) = x;
    m_Matrix.Get(1, 1) = y;
}

void TexEnv::SetOffset(float x, float y)
{
    if (NearlyEqual(x, 0.0f) && NearlyEqual(y, 0.0f))
        m_ScaleOffset[2] = m_ScaleOffset[3] = 0.0f;
    else
    {
        m_ScaleOffset[2] = x;
        m_ScaleOffset[3] = y;
        m_IsIdentity = false;
    }
    m_Matrix.Get(0, 3) = m_ScaleOffset[2];
    m_Matrix.Get(1, 3) = m_ScaleOffset[3];
}

void TexEnv::SetScaleOffsetComponent(int index, float value)
{
    if (index < 0 || index > 3)
        return;
    // Indices 0 and 1 are the scale, 2 and 3 the offset. Nothing is snapped here, so even writing
    // a neutral value clears the identity flag.
    m_IsIdentity = false;
    m_ScaleOffset[index] = value;
    m_Matrix.Get(0, 0) = m_ScaleOffset[0];
    m_Matrix.Get(1, 1) = m_ScaleOffset[1];
    m_Matrix.Get(0, 3) = m_ScaleOffset[2];
    m_Matrix.Get(1, 3) = m_ScaleOffset[3];
}

void TexEnv::SetMatrix(const Matrix4x4f& matrix)
{
    // Dropping the matrix property is what makes the new matrix count, because FillStageRecord
    // prefers the property whenever one is set. m_ScaleOffset is not derived from the matrix and
    // keeps its values.
    m_MatrixProperty = -1;
    m_Matrix = matrix;
    m_IsIdentity = false;
}

void TexEnv::ResetTransform()
{
    m_MatrixProperty = -1;
    m_Matrix.SetIdentity();
    m_IsIdentity = true;
    m_ScaleOffset[0] = m_ScaleOffset[1] = 1.0f;
    m_ScaleOffset[2] = m_ScaleOffset[3] = 0.0f;
}

void TexEnv::FillStageRecord(std::int32_t bindingValue, const Tintcraft::PropertySheet* properties,
    TextureStageRecord& outRecord) const
{
    outRecord = TextureStageRecord();
    std::int32_t textureID = m_UsedTextureID;
    std::int32_t dimension = m_Dimension;
    // No texture and no fallback: a default is chosen by declared dimension, and a bound dimension
    // of none or any is recorded as 2D, so the record names a concrete one.
    if (textureID == 0)
    {
        textureID = BuiltinTextures::GetDefaultTextureIDForDimension(m_DeclaredDimension);
        if (dimension == kTexDimNone || dimension == kTexDimAny)
            dimension = kTexDim2D;
    }
    outRecord.textureID = textureID;
    outRecord.binding = bindingValue;
    outRecord.mipBias = m_MipBias;

    bool identity = m_IsIdentity;
    // A matrix property takes precedence over m_Matrix. Its 16 floats are not inspected, so the
    // record is marked as not identity whatever they hold.
    if (m_MatrixProperty != -1)
    {
        std::int32_t count = 0;
        Tintcraft::PropertySheet::FindValueForBinding(properties, m_MatrixProperty, 16, outRecord.matrix, &count);
        identity = false;
    }
    else
        std::memcpy(outRecord.matrix, m_Matrix.GetPtr(), sizeof(outRecord.matrix));
    if (m_UVScale[0] != 1.0f || m_UVScale[1] != 1.0f)
    {
        // Rows 0 and 1 of the column-major matrix.
        for (int column = 0; column < 4; ++column)
        {
            // Elements 0, 4, 8, 12 are multiplied by the u scale and 1, 5, 9, 13 by the v scale,
            // which equals applying the UV scale after the transform.
            outRecord.matrix[column * 4 + 0] *= m_UVScale[0];
            outRecord.matrix[column * 4 + 1] *= m_UVScale[1];
        }
        identity = false;
    }
    // Bits 0-3 hold the dimension, bits 4-7 the texture generation and bit 8 the identity flag:
    // dimension 2, generation 1 and identity give 0x112.
    outRecord.flags = std::uint32_t(dimension & 0xF) | (std::uint32_t(m_TexGen & 0xF) << 4) | (identity ? 0x100u : 0u);
}

TexEnv& TexEnv::GetDefault(int dimension)
{
    static TexEnv defaults[6];
    static bool made = false;
    if (!made)
    {
        made = true;
        for (int d = 0; d < 6; ++d)
            defaults[d].m_DeclaredDimension = defaults[d].m_Dimension = d;
    }
    // A dimension outside 0-5 gets the "any" entry. Callers share these objects, so a change made
    // through the reference is seen by all of them.
    return defaults[dimension >= 0 && dimension < 6 ? dimension : kTexDimAny];
}

TexEnv* TexEnv::GetBuiltin(int index)
{
    return index >= 0 && index < kShaderTexEnvCount ? s_Builtins[index].get() : nullptr;
}

bool TexEnv::RegisterBuiltin(const char* name, Texture* texture)
{
    BuiltinShaderParamNames::Init();
    int index = -1;
    if (name == nullptr || texture == nullptr || !FindBuiltinTexEnvParam(name, &index))
        return false;
    // Registering a name again reuses its environment, so pointers from GetBuiltin and in the
    // device's table stay valid while the texture behind them changes.
    if (!s_Builtins[index])
        s_Builtins[index] = std::make_unique<TexEnv>();
    int vectorIndex = -1;
    const std::string texelName = std::string(name) + "_TexelSize";
    // For "white" the name looked up is "white_TexelSize"; without such a vector the index is -1
    // and SetTextureObject writes none.
    if (!FindBuiltinVectorParam(texelName.c_str(), &vectorIndex))
        vectorIndex = -1;
    s_Builtins[index]->SetTextureObject(texture, nullptr, vectorIndex);
    if (GfxDevice* device = GetGfxDevice())
        device->GetBuiltinParamValues().texEnvs[index] = s_Builtins[index].get();
    return true;
}

void TexEnv::CleanupBuiltins()
{
    for (int i = 0; i < kShaderTexEnvCount; ++i)
    {
        // The device's pointer is cleared before the environment is freed, or it would dangle. A
        // slot that now points to a different environment is left as it is.
        if (GfxDevice* device = GetGfxDevice())
            if (device->GetBuiltinParamValues().texEnvs[i] == s_Builtins[i].get())
                device->GetBuiltinParamValues().texEnvs[i] = nullptr;
        s_Builtins[i].reset();
    }
}

void TexEnvSetMipBias(TexEnv* env, float bias)
{
    // Dereferenced unchecked, so env must not be null.
    env->SetMipBias(bias);
}

void TexEnvSetUVScale(TexEnv* env, float u, float v)
{
    env->SetUVScale(u, v);
}

bool TexEnvRegisterBuiltinTexture(const char* name, Texture* texture)
{
    return TexEnv::RegisterBuiltin(name, texture);
}

void TexEnvCleanupBuiltins()
{
    TexEnv::CleanupBuiltins();
}

namespace
{
    // Textures push their mip bias and UV scale to the environments using them, and name their
    // built-in textures for the properties' defaults.
    const bool gTexEnvTextureServicesFilled = [] {
        // Initialising the constant runs this lambda, which is how the table gets filled without
        // an explicit call.
        TextureUpperServices& services = GetTextureUpperServices();
        services.setTexEnvMipBias = &TexEnvSetMipBias;
        services.setTexEnvUVScale = &TexEnvSetUVScale;
        services.registerBuiltinTexture = &TexEnvRegisterBuiltinTexture;
        services.cleanupBuiltinTextures = &TexEnvCleanupBuiltins;
        return true;
    }();
}
