/*
 * Stores shader property values by integer name ID and answers the graphics device's questions
 * about them when it binds programs and texture stages. Setters write into per-type maps, and a
 * texture property also ties its TexEnv to two vectors that hold its scale-offset and texel size,
 * so a change to the texture shows up as ordinary vector values. The static lookups try the given
 * sheet first and then the process-wide global sheet, before settling on a default; built-in IDs
 * go to the device's values instead. InitializeTintcraft must run before the global sheet can take
 * part, and until then the lookups simply skip it. The device reaches the lookups through function
 * pointers that are filled in during static initialization.
 */
#include "Runtime/Shaders/PropertySheet.h"

#include "External/tintcraft/Library/TintcraftParse.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Math/Vector4.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <cstring>
#include "Runtime/GfxDevice/GfxDeviceUpperServices.h"

namespace Tintcraft
{
namespace
{
// Created by InitializeTintcraft and released by CleanupTintcraft. It is null outside that span,
// so each use below tests it first.
PropertySheet* s_GlobalProperties = nullptr;
std::int32_t s_GlobalMaximumLOD = INT_MAX;
bool s_Started = false;

// Defaults copy a prefix of this table: a request for 4 floats gets 1, 0, 0, 0 and a request for
// 16 gets the whole matrix. The identity is symmetric, so row or column order makes no difference.
const float kIdentity[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };

// The device's built-in values, or null while no device is installed.
const BuiltinShaderParamValues* GetBuiltins()
{
    GfxDevice* device = GetGfxDevice();
    return device ? &device->GetBuiltinParamValues() : nullptr;
}

// Leaves out untouched when it returns false (no device, an ID with another tag, or an index past
// the vector range). Callers that ignore the result must therefore fill out with their default
// first.
bool ReadBuiltinVector(std::int32_t name, float* out)
{
    const BuiltinShaderParamValues* builtins = GetBuiltins();
    const int index = FastPropertyName::GetBuiltinIndex(name);
    if (builtins == nullptr || FastPropertyName::GetBuiltinTag(name) != FastPropertyName::kBuiltinVectorTag ||
        index >= kShaderVecCount)
        return false;
    std::memcpy(out, builtins->GetVectorParam(index).GetPtr(), 4 * sizeof(float));
    return true;
}
} // namespace

// The value maps can be copied member by member, but the texture entries cannot: each holds an
// owning TexEnv pointer and two pointers into the source's storage. They are rebuilt in the body,
// after m_Vectors has been copied. m_Owner is not listed and so keeps its null initializer.
PropertySheet::PropertySheet(const PropertySheet& source)
    : ThreadSharedObject(),
      m_Floats(source.m_Floats),
      m_Ints(source.m_Ints),
      m_Vectors(source.m_Vectors),
      m_Arrays(source.m_Arrays),
      m_ArrayData(source.m_ArrayData),
      m_ColorNames(source.m_ColorNames)
{
    for (const auto& entry : source.m_TexEnvs)
    {
        // The companion pointers start as null so that EnsureTextureCompanions resolves them
        // against this sheet and not the source.
        TexEnvEntry copy = { new TexEnv(*entry.second.texEnv), nullptr, nullptr };
        copy.texEnv->SetOwnerSheet(this);
        TexEnvEntry& stored = m_TexEnvs.emplace(entry.first, copy).first->second;
        EnsureTextureCompanions(entry.first, stored);
        std::memcpy(stored.scaleOffset, entry.second.scaleOffset, 4 * sizeof(float));
        std::memcpy(stored.texelSize, entry.second.texelSize, 4 * sizeof(float));
        // If either environment has a scale-offset vector, the copy is pointed at this sheet's
        // companion. Otherwise it could keep an address inside the source sheet, which may be
        // destroyed first.
        if (stored.texEnv->GetScaleOffsetVector() != nullptr || entry.second.texEnv->GetScaleOffsetVector() != nullptr)
            stored.texEnv->SetScaleOffsetVector(stored.scaleOffset);
    }
}

PropertySheet::~PropertySheet()
{
    // Only the environments are owned here. The companion pointers lead into m_Vectors or the
    // device's built-in values and must not be deleted.
    for (auto& entry : m_TexEnvs)
        delete entry.second.texEnv;
}

// Resolves whichever companion pointers are still null; for a property named "_MainTex" these are
// "_MainTex_ST" and "_MainTex_TexelSize". The entry keeps raw pointers to values inside m_Vectors,
// which works because std::map nodes do not move when other entries are inserted. Erasing a
// companion from m_Vectors would leave the entry dangling.
void PropertySheet::EnsureTextureCompanions(std::int32_t name, TexEnvEntry& entry)
{
    const std::string base = FastPropertyName::GetName(name);
    auto companion = [&](const char* suffix, const float* initial) -> float* {
        const std::string companionName = base + suffix;
        int index = -1;
        // A built-in companion name resolves to the device's own storage, so writes through the
        // entry change the device's value. With no device installed, the name falls through to a
        // vector in this sheet.
        if (FindBuiltinVectorParam(companionName.c_str(), &index))
            if (GfxDevice* device = GetGfxDevice())
                return device->GetBuiltinParamValues().GetVectorParam(index).GetPtr();
        const std::int32_t id = FastPropertyName::Intern(companionName);
        // insert does not overwrite, so a vector already set under the companion name keeps its
        // value and becomes the companion. The initial values apply only to a new entry.
        auto inserted = m_Vectors.insert(std::make_pair(id, Vector{ { initial[0], initial[1], initial[2], initial[3] } }));
        return inserted.first->second.v;
    };
    // Scale 1 and offset 0 leave texture coordinates unchanged.
    static const float kScaleOffset[4] = { 1, 1, 0, 0 };
    static const float kTexelSize[4] = { 1, 1, 1, 1 };
    if (entry.scaleOffset == nullptr)
        entry.scaleOffset = companion("_ST", kScaleOffset);
    if (entry.texelSize == nullptr)
        entry.texelSize = companion("_TexelSize", kTexelSize);
}

// The returned reference stays valid while other properties are added, but AddTexEnv for the same
// name erases the entry behind it.
PropertySheet::TexEnvEntry& PropertySheet::GetOrCreateTexEnv(std::int32_t name)
{
    auto it = m_TexEnvs.find(name);
    if (it == m_TexEnvs.end())
    {
        TexEnv* env = new TexEnv();
        env->SetOwnerSheet(this);
        it = m_TexEnvs.emplace(name, TexEnvEntry{ env, nullptr, nullptr }).first;
    }
    EnsureTextureCompanions(name, it->second);
    return it->second;
}

// Declaring a name again replaces its environment, so pointers obtained earlier from FindTexEnv
// for that name become invalid. The companion vectors live in m_Vectors and survive the
// replacement with their current values.
void PropertySheet::AddTexEnv(std::int32_t name, const TexEnvDefaults& defaults)
{
    auto it = m_TexEnvs.find(name);
    if (it != m_TexEnvs.end())
    {
        // The map holds a plain pointer, so the environment has to be deleted before its entry is
        // erased.
        delete it->second.texEnv;
        m_TexEnvs.erase(it);
    }
    TexEnv* env = new TexEnv(defaults);
    env->SetOwnerSheet(this);
    TexEnvEntry& entry = m_TexEnvs.emplace(name, TexEnvEntry{ env, nullptr, nullptr }).first->second;
    EnsureTextureCompanions(name, entry);
    // Bind nothing yet: the declared default texture is what an unassigned property shows.
    env->SetTexture(0, defaults.dimension, nullptr, entry.scaleOffset);
    // The write comes after SetTexture because that call passes the environment its companion
    // vector.
    env->WriteScaleOffsetVector();
}

// Expects both companions to be resolved already, since it writes through texelSize without a
// test. With no texture it restores the four ones that a new companion starts with.
void PropertySheet::WriteTexelSize(TexEnvEntry& entry, Texture* texture)
{
    if (texture == nullptr)
    {
        for (int i = 0; i < 4; ++i)
            entry.texelSize[i] = 1.0f;
        return;
    }
    entry.texelSize[0] = texture->GetTexelSize().x;
    entry.texelSize[1] = texture->GetTexelSize().y;
    entry.texelSize[2] = float(texture->GetGLWidth());
    entry.texelSize[3] = float(texture->GetGLHeight());
}

namespace
{
// Only reports a mismatch; callers have already bound the texture and do not undo it. Passing no
// texture, or having a property declared for any dimension, is not a mismatch.
void CheckTextureDimension(const TexEnv& env, const Texture* texture, std::int32_t name)
{
    if (texture == nullptr || env.GetDeclaredDimension() == kTexDimAny ||
        env.GetDeclaredDimension() == texture->GetDimension())
        return;
    std::string message = "Error assigning ";
    message += GetTextureDimensionName(texture->GetDimension());
    message += " texture to ";
    message += GetTextureDimensionName(env.GetDeclaredDimension());
    message += " texture property '";
    message += FastPropertyName::GetName(name);
    message += "': Dimensions must match";
    ErrorString(message.c_str());
}
} // namespace

// The scale-offset vector is written last, once the environment knows its new texture. The scale
// and offset set earlier are not touched here, unlike in SetTextureWithScaleOffset.
void PropertySheet::SetTexture(std::int32_t name, Texture* texture)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(name);
    if (texture)
        entry.texEnv->SetTexture(texture->GetTextureID(), texture->GetDimension(), texture, entry.scaleOffset);
    else
        entry.texEnv->SetTexture(0, 0, nullptr, entry.scaleOffset);
    WriteTexelSize(entry, texture);
    CheckTextureDimension(*entry.texEnv, texture, name);
    entry.texEnv->WriteScaleOffsetVector();
}

// There is no Texture object to ask for a size here, so the caller supplies the dimensions and the
// UV scale.
void PropertySheet::SetTextureByID(std::int32_t name, std::int32_t textureID, std::int32_t width, std::int32_t height,
    float uScale, float vScale)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(name);
    entry.texEnv->SetTexture(textureID, textureID ? kTexDim2D : 0, nullptr, entry.scaleOffset);
    // Without a texture or a positive size the reciprocals below would be meaningless or divide by
    // zero, so the texel size becomes all ones. The UV scale arguments are ignored in that case.
    if (textureID == 0 || width <= 0 || height <= 0)
        for (int i = 0; i < 4; ++i)
            entry.texelSize[i] = 1.0f;
    else
    {
        entry.texEnv->SetUVScale(uScale, vScale);
        // A 256 by 128 texture gives (0.00390625, 0.0078125, 256, 128).
        const float texel[4] = { 1.0f / float(width), 1.0f / float(height), float(width), float(height) };
        std::memcpy(entry.texelSize, texel, sizeof(texel));
    }
    entry.texEnv->WriteScaleOffsetVector();
}

void PropertySheet::SetTextureWithScaleOffset(std::int32_t name, Texture* texture, float scaleX, float scaleY,
    float offsetX, float offsetY)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(name);
    if (texture)
        entry.texEnv->SetTexture(texture->GetTextureID(), texture->GetDimension(), texture, entry.scaleOffset);
    else
        entry.texEnv->SetTexture(0, 0, nullptr, entry.scaleOffset);
    // Values within 1e-6 of scale 1 and offset 0 count as no transform and reset it. A scale of
    // 1.00001 is outside the tolerance and is stored as given. NaN fails these comparisons too, so
    // it also takes the storing branch.
    if (std::fabs(scaleX - 1.0f) <= 1e-6f && std::fabs(scaleY - 1.0f) <= 1e-6f && std::fabs(offsetX) <= 1e-6f &&
        std::fabs(offsetY) <= 1e-6f)
        entry.texEnv->ResetTransform();
    else
    {
        entry.texEnv->SetOffset(offsetX, offsetY);
        entry.texEnv->SetScale(scaleX, scaleY);
    }
    // Has to follow the transform changes above, or the companion would be written from the
    // previous scale and offset.
    entry.texEnv->WriteScaleOffsetVector();
    WriteTexelSize(entry, texture);
    CheckTextureDimension(*entry.texEnv, texture, name);
}

// The offset goes into the last two components as it is, without the UV scale, and the scale in
// the first two is left alone.
void PropertySheet::SetTextureOffset(std::int32_t name, float x, float y)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(name);
    entry.texEnv->SetOffset(x, y);
    entry.scaleOffset[2] = x;
    entry.scaleOffset[3] = y;
}

void PropertySheet::SetTextureScale(std::int32_t name, float x, float y)
{
    TexEnvEntry& entry = GetOrCreateTexEnv(name);
    entry.texEnv->SetScale(x, y);
    entry.texEnv->WriteScaleOffsetVector();
    // An environment with no vector attached has no destination for its own write, so the product
    // is stored here. A scale of 2 with a UV scale of 0.5 gives 1.
    if (entry.texEnv->GetScaleOffsetVector() == nullptr)
    {
        entry.scaleOffset[0] = x * entry.texEnv->GetUVScale()[0];
        entry.scaleOffset[1] = y * entry.texEnv->GetUVScale()[1];
    }
}

// Index 1 with value 3 and a UV scale of 0.5 stores 1.5, while index 2 with value 0.25 stores
// 0.25, because only the scale components are multiplied. The environment itself receives the
// unmultiplied value. A bad index returns before the entry would be created.
void PropertySheet::SetTextureScaleOffsetComponent(std::int32_t name, int index, float value)
{
    if (index < 0 || index > 3)
        return;
    TexEnvEntry& entry = GetOrCreateTexEnv(name);
    entry.texEnv->SetScaleOffsetComponent(index, value);
    entry.scaleOffset[index] = index < 2 ? value * entry.texEnv->GetUVScale()[index] : value;
}

// Unlike GetOrCreateTexEnv this adds nothing, so a missing name gives null. The sheet keeps
// ownership of the result.
TexEnv* PropertySheet::FindTexEnv(std::int32_t name) const
{
    auto it = m_TexEnvs.find(name);
    return it == m_TexEnvs.end() ? nullptr : it->second.texEnv;
}

const PropertySheet::TexEnvEntry* PropertySheet::FindTexEnvEntry(std::int32_t name) const
{
    auto it = m_TexEnvs.find(name);
    return it == m_TexEnvs.end() ? nullptr : &it->second;
}

// An environment is accepted only if IsUsable agrees for the asked dimension; otherwise the search
// moves on. For a user name the order is the sheet's own environment, the default texture that
// environment names, the global sheet's environment of the same name, and finally the default for
// the dimension.
TexEnv* PropertySheet::GetTexEnv(const PropertySheet* sheet, std::int32_t name, std::int32_t dimension,
    std::int32_t* outSource)
{
    std::int32_t ignored = 0;
    // Lets the code below record the source without testing outSource each time.
    std::int32_t& source = outSource ? *outSource : ignored;
    auto builtin = [](std::int32_t id) -> TexEnv* {
        return FastPropertyName::GetBuiltinTag(id) == FastPropertyName::kBuiltinTexEnvTag
            ? TexEnv::GetBuiltin(FastPropertyName::GetBuiltinIndex(id))
            : nullptr;
    };
    if (name == FastPropertyName::kNoName)
    {
        source = kPropertySourceNoName;
        return &TexEnv::GetDefault(dimension);
    }
    // A built-in name does not consult the sheets: if its environment is missing or unusable, the
    // result is the default for the dimension.
    if (FastPropertyName::IsBuiltinID(name))
    {
        TexEnv* env = builtin(name);
        if (env && env->IsUsable(dimension))
        {
            source = kPropertySourceBuiltin;
            return env;
        }
    }
    else
    {
        if (const TexEnv* own = sheet ? sheet->FindTexEnv(name) : nullptr)
        {
            if (own->IsUsable(dimension))
            {
                source = kPropertySourceSheet;
                return const_cast<TexEnv*>(own);
            }
            // The sheet has the property but nothing usable bound, so its declared default texture
            // is tried; -1 means that none is named. That name is looked up among the built-ins or
            // in the global sheet, not in this sheet.
            const std::int32_t fallbackName = own->GetDefaultTexture();
            if (fallbackName != -1)
            {
                TexEnv* fallback = nullptr;
                if (FastPropertyName::IsBuiltinID(fallbackName))
                {
                    fallback = builtin(fallbackName);
                    // The source is recorded before the fallback is known to be usable. If it is
                    // rejected, one of the later steps overwrites this value.
                    source = kPropertySourceBuiltin;
                }
                else
                {
                    fallback = s_GlobalProperties ? s_GlobalProperties->FindTexEnv(fallbackName) : nullptr;
                    source = kPropertySourceGlobalSheet;
                }
                if (fallback && fallback->IsUsable(dimension))
                    return fallback;
            }
        }
        if (TexEnv* global = s_GlobalProperties ? s_GlobalProperties->FindTexEnv(name) : nullptr)
            if (global->IsUsable(dimension))
            {
                source = kPropertySourceGlobalSheet;
                return global;
            }
    }
    source = kPropertySourceDefault;
    return &TexEnv::GetDefault(dimension);
}

bool PropertySheet::SetVector(std::int32_t name, const float value[4])
{
    return SetVectorComponents(name, value[0], value[1], value[2], value[3]);
}

// insert leaves an existing value alone, and its flag tells whether the name was new. The existing
// entry is then assigned in place, which keeps its address valid for texture entries that use it
// as a companion.
bool PropertySheet::SetVectorComponents(std::int32_t name, float x, float y, float z, float w)
{
    auto result = m_Vectors.insert(std::make_pair(name, Vector{ { x, y, z, w } }));
    if (!result.second)
        result.first->second = Vector{ { x, y, z, w } };
    return result.second;
}

void PropertySheet::SetVectorComponent(std::int32_t name, int index, float value)
{
    if (index < 0 || index > 3)
        return;
    // The zero vector is used only when the name is new; an existing vector keeps its other three
    // components.
    Vector& v = m_Vectors.insert(std::make_pair(name, Vector{ { 0, 0, 0, 0 } })).first->second;
    v.v[index] = value;
}

// All arrays share m_ArrayData, and m_Arrays records where each begins. With A holding 16 floats
// at 0 and B holding 4 at 16, growing A to 32 moves it to offset 20 and leaves its old 16 floats
// unused. Growth can reallocate the storage, so it invalidates pointers from FindFloatArray, and
// values must not point into this sheet's own array data.
void PropertySheet::SetFloatArray(std::int32_t name, std::int32_t count, const float* values)
{
    // A count of zero is accepted even with null values and records an empty array.
    if (count < 0 || (count > 0 && values == nullptr))
        return;
    auto it = m_Arrays.find(name);
    if (it == m_Arrays.end() || it->second.second < count)
    {
        const std::int32_t offset = std::int32_t(m_ArrayData.size());
        m_ArrayData.resize(m_ArrayData.size() + std::size_t(count));
        if (it == m_Arrays.end())
            it = m_Arrays.insert(std::make_pair(name, std::make_pair(offset, count))).first;
        else
            it->second.first = offset;
    }
    std::copy(values, values + count, m_ArrayData.begin() + it->second.first);
    // Storing a smaller count keeps the offset but forgets the former room. An array cut from 16
    // floats to 8 moves to the end if it is later set to 16 again.
    it->second.second = count;
}

// The companions created for a texture property are ordinary vectors, so their names count as
// present too. Being listed as a colour name does not count.
bool PropertySheet::HasProperty(std::int32_t name) const
{
    return m_Floats.count(name) || m_Ints.count(name) || m_Vectors.count(name) || m_Arrays.count(name) ||
        m_TexEnvs.count(name);
}

const std::int32_t* PropertySheet::FindInt(std::int32_t name) const
{
    auto it = m_Ints.find(name);
    return it == m_Ints.end() ? nullptr : &it->second;
}

const float* PropertySheet::FindFloat(std::int32_t name) const
{
    auto it = m_Floats.find(name);
    return it == m_Floats.end() ? nullptr : &it->second;
}

const float* PropertySheet::FindVector(std::int32_t name) const
{
    auto it = m_Vectors.find(name);
    return it == m_Vectors.end() ? nullptr : it->second.v;
}

// outCount is left unchanged when the name is missing. The pointer is good only until an array is
// added or grows.
const float* PropertySheet::FindFloatArray(std::int32_t name, std::int32_t* outCount) const
{
    auto it = m_Arrays.find(name);
    if (it == m_Arrays.end())
        return nullptr;
    if (outCount)
        *outCount = it->second.second;
    return m_ArrayData.data() + it->second.first;
}

// User names are looked up among the floats only; it is a built-in vector that answers with its
// first component.
std::int32_t PropertySheet::GetFloatValue(const PropertySheet* sheet, std::int32_t name, float* outValue)
{
    *outValue = 0.0f;
    if (name == FastPropertyName::kNoName)
        return kPropertySourceNoName;
    if (FastPropertyName::IsBuiltinID(name))
    {
        // The zeros stay in place if the built-in cannot be read, and the source is still reported
        // as built-in.
        float v[4] = { 0, 0, 0, 0 };
        ReadBuiltinVector(name, v);
        *outValue = v[0];
        return kPropertySourceBuiltin;
    }
    if (sheet)
        if (const float* f = sheet->FindFloat(name))
        {
            *outValue = *f;
            return kPropertySourceSheet;
        }
    if (s_GlobalProperties)
        if (const float* f = s_GlobalProperties->FindFloat(name))
        {
            *outValue = *f;
            return kPropertySourceGlobalSheet;
        }
    return kPropertySourceDefault;
}

// A stored zero counts as unset: with 0 in the sheet and 7 in the global sheet, the result is 7
// from the global sheet. The result points into a sheet's map or at the static zero, so it must
// not outlive that sheet.
std::int32_t PropertySheet::GetIntValue(const PropertySheet* sheet, std::int32_t name, const std::int32_t** outValue)
{
    static const std::int32_t zero = 0;
    *outValue = &zero;
    if (name == FastPropertyName::kNoName)
        return kPropertySourceNoName;
    if (const std::int32_t* own = sheet ? sheet->FindInt(name) : nullptr; own && *own != 0)
    {
        *outValue = own;
        return kPropertySourceSheet;
    }
    if (const std::int32_t* global = s_GlobalProperties ? s_GlobalProperties->FindInt(name) : nullptr;
        global && *global != 0)
    {
        *outValue = global;
        return kPropertySourceGlobalSheet;
    }
    return kPropertySourceDefault;
}

// Unlike GetTexEnv this applies no usability test and no default environment, so it describes the
// first environment found even if a binding would pass it over.
void PropertySheet::GetTexEnvInfo(const PropertySheet* sheet, std::int32_t name, std::int32_t* outDimension,
    std::int32_t* outTexGen)
{
    *outDimension = -1;
    *outTexGen = -1;
    if (name == FastPropertyName::kNoName)
        return;
    const TexEnv* env = nullptr;
    if (FastPropertyName::IsBuiltinID(name))
    {
        if (FastPropertyName::GetBuiltinTag(name) == FastPropertyName::kBuiltinTexEnvTag)
            env = TexEnv::GetBuiltin(FastPropertyName::GetBuiltinIndex(name));
    }
    else
    {
        env = sheet ? sheet->FindTexEnv(name) : nullptr;
        if (env == nullptr && s_GlobalProperties)
            env = s_GlobalProperties->FindTexEnv(name);
    }
    if (env == nullptr)
        return;
    *outDimension = env->GetDimension();
    *outTexGen = env->GetTexGen();
}

std::int32_t PropertySheet::GetVectorValue(const PropertySheet* sheet, std::int32_t name, float* outValue)
{
    // Filled before anything else because the no-name and default paths, and a failed built-in
    // read, return without writing.
    std::fill(outValue, outValue + 4, 0.0f);
    if (name == FastPropertyName::kNoName)
        return kPropertySourceNoName;
    if (FastPropertyName::IsBuiltinID(name))
    {
        ReadBuiltinVector(name, outValue);
        return kPropertySourceBuiltin;
    }
    if (sheet)
        if (const float* v = sheet->FindVector(name))
        {
            std::copy(v, v + 4, outValue);
            return kPropertySourceSheet;
        }
    if (s_GlobalProperties)
        if (const float* v = s_GlobalProperties->FindVector(name))
        {
            std::copy(v, v + 4, outValue);
            return kPropertySourceGlobalSheet;
        }
    return kPropertySourceDefault;
}

// outValues needs room for wantedCount floats; no path writes more than that.
std::int32_t PropertySheet::FindValueForBinding(const PropertySheet* sheet, std::int32_t name,
    std::int32_t wantedCount, float* outValues, std::int32_t* outCount)
{
    // Limits defaults to the 16 floats a matrix has: a request for 64 yields 16, and a negative
    // request yields 0.
    const std::int32_t defaultCount = std::max(0, std::min(wantedCount, 16));
    auto writeDefault = [&](const float* values) {
        std::copy(values, values + defaultCount, outValues);
        *outCount = defaultCount;
    };
    if (name == FastPropertyName::kNoName)
    {
        writeDefault(kIdentity);
        return kPropertySourceNoName;
    }
    if (FastPropertyName::IsBuiltinID(name))
    {
        const BuiltinShaderParamValues* builtins = GetBuiltins();
        const int index = FastPropertyName::GetBuiltinIndex(name);
        // Only matrix IDs are answered from the device here. A built-in ID of another kind
        // receives the identity, still reported as built-in.
        if (builtins && FastPropertyName::GetBuiltinTag(name) == FastPropertyName::kBuiltinMatrixTag &&
            index < kShaderMatCount)
            writeDefault(builtins->GetMatrixParam(index).GetPtr());
        else
            writeDefault(kIdentity);
        return kPropertySourceBuiltin;
    }
    const PropertySheet* sheets[2] = { sheet, s_GlobalProperties };
    for (int i = 0; i < 2; ++i)
    {
        if (sheets[i] == nullptr)
            continue;
        std::int32_t stored = 0;
        const float* values = sheets[i]->FindFloatArray(name, &stored);
        // Requests of up to 16 floats need an array at least that long: 12 stored floats do not
        // satisfy a request for 16, and the search goes on to the next sheet. Longer requests
        // accept a partial array, so 32 stored floats answer a request for 64 with a count of 32.
        if (values && (stored >= wantedCount || wantedCount > 16))
        {
            const std::int32_t count = std::max(0, std::min(stored, wantedCount));
            std::copy(values, values + count, outValues);
            *outCount = count;
            return i == 0 ? kPropertySourceSheet : kPropertySourceGlobalSheet;
        }
    }
    writeDefault(kIdentity);
    return kPropertySourceDefault;
}

// An estimate from fixed weights per entry, not a measurement. Two floats and one vector alone
// give 172 + 16 + 20 = 208.
std::int32_t PropertySheet::GetMemoryUsage() const
{
    return std::int32_t(172 + 8 * (m_Floats.size() + m_ColorNames.size()) + 20 * m_Vectors.size() +
        12 * m_Arrays.size() + m_ArrayData.size());
}

PropertySheet* GetGlobalProperties()
{
    return s_GlobalProperties;
}

std::int32_t GetGlobalMaximumLOD()
{
    return s_GlobalMaximumLOD;
}

void SetGlobalMaximumLOD(std::int32_t lod)
{
    s_GlobalMaximumLOD = lod;
}

// The flag makes repeated calls harmless: a second one neither replaces the global sheet nor
// resets the maximum LOD.
void InitializeTintcraft()
{
    if (s_Started)
        return;
    s_Started = true;
    s_GlobalMaximumLOD = INT_MAX;
    s_GlobalProperties = new PropertySheet();
}

// Clearing the pointer makes later lookups skip the global sheet, and clearing the flag lets
// InitializeTintcraft build a new one. The maximum LOD keeps its value until that next start.
void CleanupTintcraft()
{
    if (s_GlobalProperties)
        s_GlobalProperties->Release();
    s_GlobalProperties = nullptr;
    s_Started = false;
    FastPropertyName::Cleanup();
    ClearShaderTags();
    ShaderKeywords::Cleanup();
    ResetCurrentShaderName();
}
} // namespace Tintcraft

std::int32_t PropertySheetGetVectorValue(const Tintcraft::PropertySheet* sheet, std::int32_t name,
    float* outValue)
{
    return Tintcraft::PropertySheet::GetVectorValue(sheet, name, outValue);
}

std::int32_t PropertySheetFindValueForBinding(const Tintcraft::PropertySheet* sheet, std::int32_t name,
    std::int32_t wantedCount, float* outValues, std::int32_t* outCount)
{
    return Tintcraft::PropertySheet::FindValueForBinding(sheet, name, wantedCount, outValues, outCount);
}

std::int32_t PropertySheetGetFloatValue(const Tintcraft::PropertySheet* sheet, std::int32_t name,
    float* outValue)
{
    return Tintcraft::PropertySheet::GetFloatValue(sheet, name, outValue);
}

std::int32_t PropertySheetFillTextureStage(const Tintcraft::PropertySheet* sheet, std::int32_t name,
    std::int32_t dimension, TextureStageRecord* outRecord)
{
    std::int32_t source = 0;
    const TexEnv* env = Tintcraft::PropertySheet::GetTexEnv(sheet, name, dimension, &source);
    // GetTexEnv falls back to a default environment and does not return null, so no test is needed
    // here.
    env->FillStageRecord(name, sheet, *outRecord);
    return source;
}

TexEnv* SetGlobalShaderTexture(Texture* texture, std::int32_t name)
{
    Tintcraft::PropertySheet* global = Tintcraft::GetGlobalProperties();
    if (global == nullptr)
        return nullptr;
    global->SetTexture(name, texture);
    TexEnv* env = global->FindTexEnv(name);
    // SetTexture keeps an existing transform, so it is reset afterwards to stop the scale and
    // offset of an earlier binding from carrying over.
    if (env != nullptr)
        env->ResetTransform();
    return env;
}

namespace
{
    // The device binds programs and texture stages with the sheets' values.
    const bool gPropertySheetGfxDeviceServicesFilled = [] {
        // Runs while static objects are initialized; the constant exists only to trigger it. The
        // device calls through these pointers, so it needs no direct dependency on the sheet code.
        GfxDeviceUpperServices& services = GetGfxDeviceUpperServices();
        services.getVectorProperty = &PropertySheetGetVectorValue;
        services.getFloatProperty = &PropertySheetGetFloatValue;
        services.findPropertyValueForBinding = &PropertySheetFindValueForBinding;
        services.fillTextureStage = &PropertySheetFillTextureStage;
        return true;
    }();
}
