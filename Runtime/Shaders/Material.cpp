/*
 * Keeps two forms of a material's properties in step: the saved maps that are stored and the
 * runtime property sheet that passes read. Creation, loading, Reset and a shader change fill the
 * saved maps from the shader's defaults where needed, then BuildPropertySheet makes a sheet and
 * overlays the saved values on it. Setters first make sure a sheet exists, then write both forms,
 * then refresh the shadow pass hashes that depend on the changed name. The Apply methods put the
 * material's keywords in force and hand the sheet to the shader. The free functions at the end
 * offer the same operations on plain Objects for callers that do not know the Material type.
 */
#include "Runtime/Shaders/Material.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/Pass.h"
#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/BaseClasses/ServiceSlots.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderUpperServices.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Textures/ProceduralTexture.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Misc/CreatePrimitive.h"

#include <cmath>
#include <cstring>

// Procedural materials copy themselves; without their library every material is a plain one.

namespace
{
// The shared materials are kept by instance ID, not by pointer, with 0 for none yet. A material
// that is gone then resolves to null and is created again, where a kept pointer would dangle.
SInt32 s_DefaultMaterialID = 0;
SInt32 s_DefaultDiffuseMaterialID = 0;

const int kEngineInternalHideFlags = 13;

bool IsLinearColorSpace()
{
    return GetActiveColorSpace() == 1;
}

// Null for ID 0 and for an object of another class; the default getters take null as the signal to
// create a new material.
Material* MaterialFromID(SInt32 id)
{
    return id == 0 ? nullptr : DynamicCastByClassID<Material>(Object::IDToPointerNoLock(id));
}
} // namespace

// The sRGB decoding curve: a straight line near black, a shifted power up to 1, a plain power from
// 1 on. An input of 0.5 gives ((0.5 + 0.055) / 1.055)^2.4, about 0.214. Negative input takes the
// straight line and stays negative.
float GammaToLinearSpace(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    // Bright values beyond the 0-1 range are not clamped: 2 gives about 5.28. The two power
    // branches meet at 1, where both give 1.
    return std::pow(value, 2.4f);
}

// The inverse of GammaToLinearSpace for values from 0 up, within rounding, since 0.41666 stands
// for 1/2.4: 0.214 comes back as about 0.5 and 5.28 as about 2. Negative input becomes 0, so
// negative values do not survive a round trip.
float LinearToGammaSpace(float value)
{
    if (value <= 0.0f)
        return 0.0f;
    if (value <= 0.0031308f)
        return 12.92f * value;
    if (value <= 1.0f)
        return 1.055f * std::pow(value, 0.41666f) - 0.055f;
    return std::pow(value, 0.41666f);
}

Material::Material(MemLabelId label) : NamedObject(label) {}

Material::~Material()
{
    // Also takes the material out of its shader's user list, which would otherwise keep a pointer
    // to a destroyed object.
    ReleasePropertySheet();
    // Forgetting the ID makes the next GetDefault or GetDefaultDiffuse create a fresh material.
    if (s_DefaultMaterialID == GetInstanceID())
        s_DefaultMaterialID = 0;
    if (s_DefaultDiffuseMaterialID == GetInstanceID())
        s_DefaultDiffuseMaterialID = 0;
}

// ------------------------------------------------------------------------------------------------
// Lifecycle

void Material::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    (void)mode;
    // The keyword set must be current before the sheet is built, because BuildPropertySheet ends
    // by hashing the shadow passes with the keyword words.
    UpdateKeywordSet();
    ReleasePropertySheet();
    BuildPropertySheet();
}

// Drops the saved values and takes the shader's defaults instead. The shader reference and the
// keyword names are kept; the keyword set is derived from those names again.
void Material::Reset()
{
    NamedObject::Reset();
    ReleasePropertySheet();
    m_SavedProperties.m_TexEnvs.clear();
    m_SavedProperties.m_Floats.clear();
    m_SavedProperties.m_Colors.clear();
    if (Shader* shader = GetShader())
        if (Tintcraft::IntShader* parsed = shader->GetParsed())
            AddNewShaderProperties(*parsed->defaultProperties);
    UpdateKeywordSet();
    BuildPropertySheet();
}

// Gives up the material's reference to its sheet and its place in the shader's user list together,
// since the link stands for a sheet built from that shader. Harmless when there is neither, so
// callers need not check first. The next EnsurePropertySheet builds a new sheet from the saved
// values; values that were only in the sheet are lost.
void Material::ReleasePropertySheet()
{
    if (m_PropertySheet)
        m_PropertySheet->Release();
    m_PropertySheet = nullptr;
    if (m_LinkedShader)
        m_LinkedShader->RemoveUser(*this);
}

// m_KeywordSet is derived from m_ShaderKeywords and has to be rebuilt after each change of the
// names. It does not touch the shadow hashes; callers refresh those.
void Material::UpdateKeywordSet()
{
    m_KeywordSet = BuildShaderKeywordSet(m_ShaderKeywords);
}

// Keywords take part in the shadow pass hashes but not in the sheet, so the hashes are recomputed
// and the sheet stays as it is.
void Material::SetShaderKeywords(const std::vector<std::string>& keywords)
{
    m_ShaderKeywords = keywords;
    UpdateKeywordSet();
    UpdateShadowPassHashes();
}

// Counts the runtime sheet when there is one; the saved maps are not added here.
int Material::GetMemoryUsage() const
{
    return NamedObject::GetMemoryUsage() + (m_PropertySheet ? m_PropertySheet->GetMemoryUsage() : 0);
}

// ------------------------------------------------------------------------------------------------
// Creation

Material* Material::NewMaterial(int hideFlags)
{
    Material* material = NewObjectWithLabel<Material>(kMemShader);
    AllocateAndRegisterInstanceID(material);
    material->SetHideFlags(hideFlags);
    // The shader reference is still empty here, so Reset fills the saved properties from the
    // default shader. Callers that bring their own values have to allow for these entries.
    material->Reset();
    material->AwakeAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return material;
}

Material* Material::CreateForShader(Shader* shader, int hideFlags)
{
    Material* material = NewMaterial(hideFlags);
    if (shader)
        material->SetName(shader->GetName());
    material->m_Shader = shader;
    // GetShader rather than the parameter, so a null shader falls back to the default shader's
    // properties.
    if (Shader* used = material->GetShader())
        if (Tintcraft::IntShader* parsed = used->GetParsed())
            material->AddNewShaderProperties(*parsed->defaultProperties);
    // NewMaterial already built a sheet for the default shader; this replaces it with one for the
    // shader just assigned.
    material->BuildPropertySheet();
    return material;
}

Material* Material::CreateCopy(const Material& source, int hideFlags)
{
    Material* material = NewMaterial(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    // NewMaterial left the default shader's values in the maps. CopySavedProperties adds only
    // names that are missing, so without emptying the maps those values would win over the
    // source's.
    material->m_SavedProperties = SavedProperties();
    material->CopySavedProperties(source);
    material->BuildPropertySheet();
    return material;
}

// Unlike CreateCopy, this duplicates the runtime sheet as well, so values the source holds only
// there, such as matrices or names that are not saved, carry over to the renderer's copy. Null
// comes back only when no default diffuse material can be had either.
Material* Material::CreateInstance(Material* material, Object& renderer)
{
    if (material == nullptr)
        material = GetDefaultDiffuse();
    if (material == nullptr)
        return nullptr;
    // Asking again for the same renderer must not make a copy of the copy; the owner ID set below
    // is what marks one.
    if (material->m_InstanceOwner == renderer.GetInstanceID())
        return material;
    // A procedural material makes its own copy (its inputs, package and textures come along).
    Material* copy = nullptr;
    if (material->GetClassID() == ClassID(ProceduralMaterial))
        if (auto cloneProcedural = SHADER_UPPER_SERVICE(cloneProceduralMaterial))
            copy = static_cast<Material*>(cloneProcedural(*material));
    // Reached for plain materials, and for procedural ones when the cloning service is absent or
    // gives null.
    if (copy == nullptr)
        copy = NewMaterial(0);
    copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_InstanceOwner = renderer.GetInstanceID();
    if (material->m_PropertySheet)
    {
        // The new material may already have a sheet and a shader link; both must be given up
        // before the pointer is overwritten, or that sheet's reference would leak.
        copy->ReleasePropertySheet();
        copy->m_PropertySheet = new Tintcraft::PropertySheet(*material->m_PropertySheet);
        copy->m_PropertySheet->SetOwner(copy);
    }
    copy->m_RenderQueue = material->m_RenderQueue;
    // Plain assignment replaces the maps whole, so nothing NewMaterial put there remains.
    copy->m_SavedProperties = material->m_SavedProperties;
    copy->m_ShaderKeywords = material->m_ShaderKeywords;
    copy->m_KeywordSet = material->m_KeywordSet;
    // The hashes are copied rather than computed, along with the shader, keywords and sheet they
    // were made from.
    copy->m_ShadowCasterHash = material->m_ShadowCasterHash;
    copy->m_ShadowCollectorHash = material->m_ShadowCollectorHash;
    if (Shader* shader = copy->ResolveShader())
        if (copy->m_PropertySheet)
            shader->AddUser(*copy);
    return copy;
}

Material* Material::GetDefault()
{
    if (Material* existing = MaterialFromID(s_DefaultMaterialID))
        return existing;
    Material* material = NewMaterial(kEngineInternalHideFlags);
    s_DefaultMaterialID = material->GetInstanceID();
    return material;
}

// Looks for the shader in three steps: the kept material, then the mapper's "Diffuse", then the
// default shader. The result is found again by ID on later calls.
Material* Material::GetDefaultDiffuse()
{
    if (Material* existing = MaterialFromID(s_DefaultDiffuseMaterialID))
        return existing;
    Shader* shader = nullptr;
    if (ScriptMapper* mapper = DynamicCastByClassID<ScriptMapper>(GetManagerFromContext(ManagerContext::kScriptMapper)))
        shader = mapper->LookupShader("Diffuse");
    if (shader == nullptr)
        shader = Shader::GetDefault();
    Material* material = CreateForShader(shader, kEngineInternalHideFlags);
    s_DefaultDiffuseMaterialID = material->GetInstanceID();
    return material;
}

// ------------------------------------------------------------------------------------------------
// The runtime sheet

Shader* Material::ResolveShader() const
{
    return m_Shader.GetObject();
}

// Use this where something has to be drawn or listed, and ResolveShader where only the material's
// own shader counts. Callers still test the result for null.
Shader* Material::GetShader() const
{
    if (Shader* shader = ResolveShader())
        return shader;
    return Shader::GetDefault();
}

// Saved values of the previous shader stay: a name both shaders declare keeps the user's value,
// and names the new shader lacks remain saved but unused. Names only the new shader has are added
// with its defaults, so that setters can store them from now on.
void Material::SetShader(PPtr<Shader> shader)
{
    m_Shader = shader;
    ReleasePropertySheet();
    if (Shader* used = GetShader())
        if (Tintcraft::IntShader* parsed = used->GetParsed())
            AddNewShaderProperties(*parsed->defaultProperties);
    BuildPropertySheet();
}

// Replaces the sheet with a new one from the parsed shader. The order matters: the sheet needs its
// defaults before the saved values are laid over them, and the hashes are computed last because
// they read the finished sheet. When no shader has a parsed form, the material is left without a
// sheet, and the queue and hashes keep their former values.
void Material::BuildPropertySheet()
{
    ReleasePropertySheet();
    Shader* own = ResolveShader();
    Shader* shader = own ? own : Shader::GetDefault();
    Tintcraft::IntShader* parsed = shader ? shader->GetParsed() : nullptr;
    if (parsed == nullptr)
        return;
    // The queue comes from the shader at each build, so it follows a shader change or reparse.
    m_RenderQueue = parsed->queue;
    m_PropertySheet = parsed->CreatePropertySheet();
    m_PropertySheet->SetOwner(this);
    AssignToPropertySheet();
    // Only the material's own shader is told, not the default one standing in for it.
    if (own)
        own->AddUser(*this);
    UpdateShadowPassHashes();
}

// The sheet can still be null after this when there is no parsed shader, which is why callers test
// it again.
void Material::EnsurePropertySheet()
{
    if (m_PropertySheet == nullptr)
        BuildPropertySheet();
}

const Tintcraft::PropertySheet* Material::GetPropertySheet()
{
    EnsurePropertySheet();
    return m_PropertySheet;
}

Tintcraft::PropertySheet* Material::GetPropertySheetForDrawing()
{
    EnsurePropertySheet();
    return m_PropertySheet;
}

// Whether a name is a colour is known only to the sheet, so this is false without one. Callers
// need the sheet built first.
bool Material::ConvertsColor(FastPropertyName name) const
{
    return m_PropertySheet && m_PropertySheet->IsColorName(name.index) && IsLinearColorSpace();
}

// Walks the names the sheet declares and looks each up in the saved maps, not the other way round.
// Declared names without a saved value keep the shader's default, and saved names the shader lacks
// stay in the maps for a later shader. Requires a sheet.
void Material::AssignToPropertySheet()
{
    Tintcraft::PropertySheet& sheet = *m_PropertySheet;
    for (const auto& declared : sheet.GetFloats())
    {
        auto saved = m_SavedProperties.m_Floats.find(FastPropertyName(declared.first));
        if (saved != m_SavedProperties.m_Floats.end())
            sheet.SetFloat(declared.first, saved->second);
    }
    // The names first: setting a vector does not change the declared set being walked, but the
    // walk must not depend on that.
    std::vector<std::int32_t> vectors;
    for (const auto& declared : sheet.GetVectors())
        vectors.push_back(declared.first);
    for (std::int32_t id : vectors)
    {
        auto saved = m_SavedProperties.m_Colors.find(FastPropertyName(id));
        if (saved == m_SavedProperties.m_Colors.end())
            continue;
        ColorRGBAf c = saved->second;
        // The saved map keeps the gamma value; only the local copy is converted. A saved red of
        // 0.5 enters a linear sheet as about 0.214, and alpha goes in unchanged.
        if (ConvertsColor(FastPropertyName(id)))
            c = ColorRGBAf(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
        sheet.SetVector(id, c.GetPtr());
    }
    // Saved textures the shader does not declare are ignored.
    std::vector<std::int32_t> textures;
    for (const auto& declared : sheet.GetTexEnvs())
        textures.push_back(declared.first);
    for (std::int32_t id : textures)
    {
        auto saved = m_SavedProperties.m_TexEnvs.find(FastPropertyName(id));
        if (saved != m_SavedProperties.m_TexEnvs.end())
            ApplyTextureToSheet(saved->first, saved->second);
    }
}

void Material::ApplyTextureToSheet(FastPropertyName name, const SavedTexEnv& texEnv)
{
    if (m_PropertySheet)
        m_PropertySheet->SetTextureWithScaleOffset(name.index, texEnv.m_Texture.GetObject(), texEnv.m_Scale.x,
            texEnv.m_Scale.y, texEnv.m_Offset.x, texEnv.m_Offset.y);
}

// Adds the shader's defaults for names not saved yet. Existing entries are never overwritten, so
// user values survive a shader change; a caller that wants pure defaults must clear the maps
// first, as Reset does.
void Material::AddNewShaderProperties(const Tintcraft::PropertySheet& defaults)
{
    for (const auto& entry : defaults.GetFloats())
        m_SavedProperties.m_Floats.insert(std::make_pair(FastPropertyName(entry.first), entry.second));
    for (const auto& entry : defaults.GetVectors())
    {
        const char* text = FastPropertyName::GetName(entry.first);
        const std::size_t length = std::strlen(text);
        auto endsWith = [&](const char* suffix) {
            const std::size_t n = std::strlen(suffix);
            // The strict comparison asks for at least one character before the suffix.
            // "_MainTex_ST" has length 11 and the suffix 3, so the text from position 8 is
            // compared and matches; a property named just "_ST" does not count as a companion.
            return length > n && std::strcmp(text + length - n, suffix) == 0;
        };
        // The companions of textures are derived, not saved.
        if (endsWith("_ST") || endsWith("_TexelSize"))
            continue;
        const float* v = entry.second.v;
        m_SavedProperties.m_Colors.insert(std::make_pair(FastPropertyName(entry.first), ColorRGBAf(v[0], v[1], v[2], v[3])));
    }
    for (const auto& entry : defaults.GetTexEnvs())
    {
        const FastPropertyName name(entry.first);
        if (m_SavedProperties.m_TexEnvs.count(name))
            continue;
        SavedTexEnv saved;
        // Four floats in the order scale x, scale y, offset x, offset y. Only these are taken
        // over; the saved texture reference stays empty until SetTexture fills it.
        const float* scaleOffset = entry.second.texEnv->GetScaleOffset();
        saved.m_Scale = Vector2f(scaleOffset[0], scaleOffset[1]);
        saved.m_Offset = Vector2f(scaleOffset[2], scaleOffset[3]);
        m_SavedProperties.m_TexEnvs.insert(std::make_pair(name, saved));
    }
}

// Adds the source's entries without replacing any present ones; for an exact copy the maps must be
// empty beforehand.
void Material::CopySavedProperties(const Material& source)
{
    for (const auto& entry : source.m_SavedProperties.m_Floats)
        m_SavedProperties.m_Floats.insert(entry);
    for (const auto& entry : source.m_SavedProperties.m_Colors)
        m_SavedProperties.m_Colors.insert(entry);
    for (const auto& entry : source.m_SavedProperties.m_TexEnvs)
        m_SavedProperties.m_TexEnvs.insert(entry);
}

// Both hashes start at 0, so 0 is what remains without an own shader, without a sheet or for a
// shader that lacks the pass. Call it after anything that changes the keywords or the sheet as a
// whole.
void Material::UpdateShadowPassHashes()
{
    m_ShadowCasterHash = 0;
    m_ShadowCollectorHash = 0;
    Shader* shader = ResolveShader();
    if (shader == nullptr || m_PropertySheet == nullptr)
        return;
    if (Tintcraft::Pass* caster = shader->GetShadowCasterPass())
        m_ShadowCasterHash = caster->ComputeHash(m_KeywordSet.words[0], m_KeywordSet.words[1], m_PropertySheet);
    if (Tintcraft::Pass* collector = shader->GetShadowCollectorPass())
        m_ShadowCollectorHash = collector->ComputeHash(m_KeywordSet.words[0], m_KeywordSet.words[1], m_PropertySheet);
}

// The cheaper form for a single property: a pass is hashed again only if it uses the name. Setters
// call this last, because the hash reads the sheet and would otherwise reflect the old value.
void Material::UpdateHashesForProperty(FastPropertyName name)
{
    Shader* shader = ResolveShader();
    if (shader == nullptr || m_PropertySheet == nullptr)
        return;
    Tintcraft::Pass* caster = shader->GetShadowCasterPass();
    if (caster && caster->GetUsedProperties().Contains(name.index))
        m_ShadowCasterHash = caster->ComputeHash(m_KeywordSet.words[0], m_KeywordSet.words[1], m_PropertySheet);
    Tintcraft::Pass* collector = shader->GetShadowCollectorPass();
    if (collector && collector->GetUsedProperties().Contains(name.index))
        m_ShadowCollectorHash = collector->ComputeHash(m_KeywordSet.words[0], m_KeywordSet.words[1], m_PropertySheet);
}

// ------------------------------------------------------------------------------------------------
// Drawing

int Material::GetPassCount() const
{
    Shader* shader = GetShader();
    Tintcraft::IntShader* parsed = shader ? shader->GetParsed() : nullptr;
    // The active sub-shader may be asked for only when there is at least one.
    if (parsed == nullptr || parsed->GetSubShaderCount() == 0)
        return 0;
    return parsed->GetActiveSubShader().GetPassCount();
}

std::int32_t Material::GetRenderQueue()
{
    // The shader's queue is read while the sheet is built; without this a material whose sheet was
    // dropped could report an outdated value.
    EnsurePropertySheet();
    return m_RenderQueue;
}

const VertexChannelBindings* Material::ApplyPass(int passIndex, int subShaderIndex)
{
    Shader* shader = GetShader();
    if (shader == nullptr)
        return nullptr;
    return ApplyPassOfShader(passIndex, *shader, subShaderIndex);
}

// The scope object adds the keywords before the shader is asked for its pass and holds them until
// return, so it has to stay a named local. The values come from this material's sheet even when
// the shader is a different one.
const VertexChannelBindings* Material::ApplyPassOfShader(int passIndex, Shader& shader, int subShaderIndex)
{
    ScopedShaderKeywords keywords(m_KeywordSet);
    EnsurePropertySheet();
    if (subShaderIndex < 0)
        subShaderIndex = shader.GetActiveSubShaderIndex();
    return shader.ApplyPass(subShaderIndex, passIndex, m_PropertySheet);
}

// Same scheme as ApplyPassOfShader, except that the sub-shader index is passed on as given: a
// negative one is not replaced by the active sub-shader here.
const VertexChannelBindings* Material::ApplyShadowCasterPass(Shader& shader, int subShaderIndex)
{
    ScopedShaderKeywords keywords(m_KeywordSet);
    EnsurePropertySheet();
    return shader.ApplyShadowCasterPass(subShaderIndex, m_PropertySheet);
}

const VertexChannelBindings* Material::ApplyShadowCollectorPass(Shader& shader, int subShaderIndex)
{
    ScopedShaderKeywords keywords(m_KeywordSet);
    EnsurePropertySheet();
    return shader.ApplyShadowCollectorPass(subShaderIndex, m_PropertySheet);
}

// ------------------------------------------------------------------------------------------------
// Properties

void Material::SetFloat(FastPropertyName name, float value)
{
    // The pattern of the setters below too: the sheet is made first, since a name that is not
    // saved has no other place to live and its value would be dropped.
    EnsurePropertySheet();
    auto saved = m_SavedProperties.m_Floats.find(name);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    if (m_PropertySheet)
        m_PropertySheet->SetFloat(name.index, value);
    UpdateHashesForProperty(name);
}

// Answers from the runtime sheet, so it also sees values that are not saved. A name the sheet does
// not hold reads as 0.
float Material::GetFloat(FastPropertyName name)
{
    EnsurePropertySheet();
    const float* value = m_PropertySheet ? m_PropertySheet->FindFloat(name.index) : nullptr;
    return value ? *value : 0.0f;
}

// The two forms can differ in number: in linear space a component of 0.5 is saved as 0.5 while the
// sheet gets about 0.214.
void Material::SetColor(FastPropertyName name, const ColorRGBAf& color)
{
    EnsurePropertySheet();
    auto saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    if (m_PropertySheet)
    {
        ColorRGBAf value = color;
        if (ConvertsColor(name))
            value = ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
        m_PropertySheet->SetVector(name.index, value.GetPtr());
    }
    UpdateHashesForProperty(name);
}

void Material::SetColorIndexed(FastPropertyName name, int component, float value)
{
    // Components outside 0-3 are ignored before anything is built or indexed.
    if (component < 0 || component > 3)
        return;
    EnsurePropertySheet();
    auto saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second[component] = value;
    if (m_PropertySheet)
    {
        // Component 3 is alpha and goes in unconverted, matching SetColor.
        const float stored = component < 3 && ConvertsColor(name) ? GammaToLinearSpace(value) : value;
        m_PropertySheet->SetVectorComponent(name.index, component, stored);
    }
    UpdateHashesForProperty(name);
}

// Reads the sheet and undoes the conversion SetColor made, so callers see gamma values in either
// colour space, within rounding. A name the sheet lacks reads as transparent black.
ColorRGBAf Material::GetColor(FastPropertyName name)
{
    EnsurePropertySheet();
    const float* v = m_PropertySheet ? m_PropertySheet->FindVector(name.index) : nullptr;
    if (v == nullptr)
        return ColorRGBAf(0, 0, 0, 0);
    if (ConvertsColor(name))
        return ColorRGBAf(LinearToGammaSpace(v[0]), LinearToGammaSpace(v[1]), LinearToGammaSpace(v[2]), v[3]);
    return ColorRGBAf(v[0], v[1], v[2], v[3]);
}

// Matrices have no saved map; the 16 floats live only in the sheet and must be set again after a
// rebuild.
void Material::SetMatrix(FastPropertyName name, const float values[16])
{
    EnsurePropertySheet();
    if (m_PropertySheet)
        m_PropertySheet->SetFloatArray(name.index, 16, values);
    UpdateHashesForProperty(name);
}

// Changes the texture only; the scale and offset saved beside it stay.
void Material::SetTexture(FastPropertyName name, Texture* texture)
{
    EnsurePropertySheet();
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = texture;
    if (m_PropertySheet)
        m_PropertySheet->SetTexture(name.index, texture);
    UpdateHashesForProperty(name);
}

// Unlike GetFloat and GetColor, this reads the saved form and never builds a sheet. A texture set
// under a name that is not saved is therefore drawn but not returned here.
Texture* Material::GetTexture(FastPropertyName name) const
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved == m_SavedProperties.m_TexEnvs.end() ? nullptr : saved->second.m_Texture.GetObject();
}

void Material::SetTextureOffset(FastPropertyName name, const Vector2f& offset)
{
    EnsurePropertySheet();
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Offset = offset;
    if (m_PropertySheet)
        m_PropertySheet->SetTextureOffset(name.index, offset.x, offset.y);
    UpdateHashesForProperty(name);
}

void Material::SetTextureScale(FastPropertyName name, const Vector2f& scale)
{
    EnsurePropertySheet();
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Scale = scale;
    if (m_PropertySheet)
        m_PropertySheet->SetTextureScale(name.index, scale.x, scale.y);
    UpdateHashesForProperty(name);
}

Vector2f Material::GetTextureOffset(FastPropertyName name) const
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved == m_SavedProperties.m_TexEnvs.end() ? Vector2f(0, 0) : saved->second.m_Offset;
}

// A name that is not saved reads as scale 1, which together with the zero offset leaves texture
// coordinates unchanged.
Vector2f Material::GetTextureScale(FastPropertyName name) const
{
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved == m_SavedProperties.m_TexEnvs.end() ? Vector2f(1, 1) : saved->second.m_Scale;
}

void Material::SetVectorIndexed(FastPropertyName name, int index, float value)
{
    if (index < 0 || index > 3)
        return;
    EnsurePropertySheet();
    auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        // Maps the index to the packed order the sheet uses: index 2 with value 0.25 writes
        // offset.x and leaves the other three alone.
        float* components[4] = { &saved->second.m_Scale.x, &saved->second.m_Scale.y, &saved->second.m_Offset.x,
            &saved->second.m_Offset.y };
        *components[index] = value;
    }
    if (m_PropertySheet)
        m_PropertySheet->SetTextureScaleOffsetComponent(name.index, index, value);
    UpdateHashesForProperty(name);
}

// Asks the runtime sheet, so a saved name that the current shader does not declare is not
// reported.
bool Material::HasProperty(FastPropertyName name)
{
    EnsurePropertySheet();
    return m_PropertySheet && m_PropertySheet->HasProperty(name.index);
}

// ------------------------------------------------------------------------------------------------
// Stored form and registration

template<class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    // Only the shader reference, keyword names and saved maps are stored. The keyword set, sheet,
    // queue and hashes are derived from them, and AwakeAfterLoad makes them again after reading.
    TransferNamedObjectPart(*this, transfer);
    transfer.Transfer(m_Shader, "m_Shader");
    // Keywords are plain strings without object references, so a pass that only remaps references
    // has nothing to do there.
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}

IMPLEMENT_OBJECT_SERIALIZE(Material)

// Materials of derived classes store this part first.
template void Material::Transfer(BinaryWriteTransfer&);
template void Material::Transfer(BinaryReadTransfer&);
template void Material::Transfer(PPtrRemapTransfer&);
template void Material::Transfer(TypeTreeTransfer&);

// Gives a bare object: no ID, no defaults and no sheet yet, in contrast to NewMaterial.
Object* Material::CreateInstanceObject(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<Material>(label);
}

void Material::RegisterClassRecord()
{
    // The base class record has to exist before this class is registered with its bases; the test
    // keeps it from being registered twice.
    if (ClassIDToClassRecord(ClassID(NamedObject)) == nullptr)
        NamedObject::RegisterClassRecord();
    RegisterClassWithBases(ClassID(Material), int(sizeof(Material)), &Material::CreateInstanceObject);
}

void RegisterClass_Material()
{
    RegisterClassCallbacks(ClassID(Material), &Material::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(Material);

Object* GetDefaultDiffuseMaterial()
{
    return Material::GetDefaultDiffuse();
}

Object* MaterialGetMainTexture(Object& material)
{
    Material* m = DynamicCastByClassID<Material>(&material);
    if (m == nullptr)
        return nullptr;
    // Interned per call: the table is rebuilt after the shader language shuts down.
    return m->GetTexture(FastPropertyName("_MainTex"));
}

void MaterialSetColor(Object& material, std::int32_t propertyID, const ColorRGBAf& color)
{
    if (Material* m = DynamicCastByClassID<Material>(&material))
        m->SetColor(FastPropertyName(propertyID), color);
}

// The output is written in every case, so a caller never sees its old content when the object is
// no material.
void MaterialGetColor(Object& material, std::int32_t propertyID, ColorRGBAf& color)
{
    Material* m = DynamicCastByClassID<Material>(&material);
    color = m != nullptr ? m->GetColor(FastPropertyName(propertyID)) : ColorRGBAf(0, 0, 0, 0);
}

void MaterialSetTexture(Object& material, std::int32_t propertyID, Object* texture)
{
    if (Material* m = DynamicCastByClassID<Material>(&material))
        m->SetTexture(FastPropertyName(propertyID), DynamicCastByClassID<Texture>(texture));
}

Object* MaterialGetTexture(Object& material, std::int32_t propertyID)
{
    const Material* m = DynamicCastByClassID<Material>(&material);
    return m != nullptr ? m->GetTexture(FastPropertyName(propertyID)) : nullptr;
}

void MaterialSetTextureOffset(Object& material, std::int32_t propertyID, const Vector2f& offset)
{
    if (Material* m = DynamicCastByClassID<Material>(&material))
        m->SetTextureOffset(FastPropertyName(propertyID), offset);
}

Object* MaterialCreateCopy(Object& source)
{
    const Material* m = DynamicCastByClassID<Material>(&source);
    return m != nullptr ? Material::CreateCopy(*m, 0) : nullptr;
}

namespace
{
    // A primitive's renderer draws with the default diffuse material.
    const bool gMaterialPrimitiveStepRegistered = RegisterPrimitiveDefaultMaterial(&GetDefaultDiffuseMaterial);
}
