/*
 * Resolves shader names to Shader objects, first through a name index and then through a fixed
 * table of renamed shaders. The stored map goes from object to name; the index that lookups use is
 * derived from it, so a change to the stored map must be followed by a rebuild.
 * FindShaderForParsing serves a running parse: it searches either the caller's dependency list or
 * the ScriptMapper, parses the shader it finds if that is still pending, and puts the parser's
 * current shader name back before returning.
 */
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/BaseClasses/ClassRegistrationSlots.h"

#include "External/tintcraft/Library/TintcraftParse.h"
#include "Runtime/BaseClasses/ClassDescriptions.h"
#include "Runtime/BaseClasses/ObjectSerialize.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cstring>

namespace
{
struct ShaderAlias
{
    const char* oldName;
    const char* currentName;
};

// Searched in order with exact comparison; the old names with a leading space keep it.
const ShaderAlias kShaderAliases[] = {
    { " VertexLit", "VertexLit" },
    { " Diffuse", "Diffuse" },
    { " Glossy", "Specular" },
    { " Bumped", "Bumped Diffuse" },
    { " BumpedSpecular", "Bumped Specular" },
    { "ParallaxBump/Diffuse", "Parallax Diffuse" },
    { "ParallaxBump/Specular", "Parallax Specular" },
    { "Alpha/VertexLit", "Transparent/VertexLit" },
    { "Alpha/Diffuse", "Transparent/Diffuse" },
    { "Alpha/Glossy", "Transparent/Specular" },
    { "Alpha/Bumped", "Transparent/Bumped Diffuse" },
    { "Alpha/BumpedSpecular", "Transparent/Bumped Specular" },
    { "ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse" },
    { "ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular" },
    { "Reflective/Glossy", "Reflective/Specular" },
    { "Reflective/Bumped", "Reflective/Bumped Diffuse" },
    { "Reflective/BumpedSpecular", "Reflective/Bumped Specular" },
    { "ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse" },
    { "ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular" },
    { "Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular" },
    { "Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse" },
    { "Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular" },
    { "Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit" },
    { "Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse" },
    { "Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular" },
    { "Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse" },
    { "Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular" },
    { "Diffuse Fast", "Legacy Shaders/Diffuse Fast" },
    { "Self-Illumin/Glossy", "Self-Illumin/Specular" },
    { "Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse" },
    { "Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular" },
    { "ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse" },
    { "ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular" },
    { " DiffuseDetail", "Diffuse Detail" },
    { " Diffuse (fast)", "Legacy Shaders/Diffuse Fast" },
    { " Decal", "Decal" },
    { "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse" },
};

// All three bits (13 together) must be set for a shader to count as internal: flags 13 give 13 &
// 13 = 13, while flags 12 give 12 and still count as visible.
const int kScriptMapperHideFlags = 1 | 4 | 8;

ScriptMapper* GetScriptMapperIfExists()
{
    return DynamicCastByClassID<ScriptMapper>(GetManagerFromContext(ManagerContext::kScriptMapper));
}
} // namespace

// Returns a string literal, so the caller never frees it. Aliases are not followed further: each
// entry has to name the final shader, as " Glossy" leads straight to "Specular".
const char* FindShaderAlias(const std::string& oldName)
{
    for (const ShaderAlias& alias : kShaderAliases)
        if (oldName == alias.oldName)
            return alias.currentName;
    return nullptr;
}

ScriptMapper::ScriptMapper(MemLabelId label) : GlobalGameManager(label) {}

ScriptMapper::~ScriptMapper() {}

void ScriptMapper::AddShader(Shader& shader, const std::string& name)
{
    // insert leaves an existing key alone, so adding the same shader again under another name
    // changes nothing.
    m_Shaders.m_ObjectToName.insert(std::make_pair(PPtr<Shader>(&shader), name));
    // The whole index is rebuilt on each call, so the cost of adding many shaders grows with the
    // size of the table.
    RebuildNameToObject();
}

void ScriptMapperAddShader(Object& mapper, Object& shader, const char* name)
{
    ScriptMapper* table = DynamicCastByClassID<ScriptMapper>(&mapper);
    Shader* added = DynamicCastByClassID<Shader>(&shader);
    if (table != nullptr && added != nullptr && name != nullptr)
        table->AddShader(*added, name);
}

// The index is emptied first because a multimap keeps duplicates: a second pass without the clear
// would list each shader twice.
void ScriptMapper::RebuildNameToObject()
{
    m_NameToObject.clear();
    for (const auto& entry : m_Shaders.m_ObjectToName)
        m_NameToObject.insert(std::make_pair(entry.second, entry.first));
}

// Scans the shaders sharing the name and returns null when none of them resolves to an object.
Shader* ScriptMapper::LookupExact(const std::string& name) const
{
    Shader* result = nullptr;
    const auto range = m_NameToObject.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        Shader* shader = it->second.GetObject();
        if (shader == nullptr)
            continue;
        // The first shader found is taken whatever its flags; after that only a visible one
        // replaces it. Hidden A, visible B, hidden C gives B, and if all three are hidden the
        // result is A.
        if (result == nullptr || (shader->GetHideFlags() & kScriptMapperHideFlags) != kScriptMapperHideFlags)
            result = shader;
    }
    return result;
}

// The exact name goes first, so a shader that really carries an old name is found before the alias
// is tried.
Shader* ScriptMapper::LookupShader(const std::string& name) const
{
    if (Shader* shader = LookupExact(name))
        return shader;
    if (const char* current = FindShaderAlias(name))
        return LookupExact(current);
    return nullptr;
}

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Emptied before reading so that entries from an earlier load cannot mix with the stored ones.
    if constexpr (TransferFunction::IsReading())
        m_Shaders.m_ObjectToName.clear();
    transfer.Transfer(m_Shaders, "m_Shaders");
    if constexpr (TransferFunction::IsReading())
        RebuildNameToObject();
}
IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)

Object* ScriptMapper::CreateInstance(MemLabelId label, ObjectCreationMode mode)
{
    (void)mode;
    return NewObjectWithLabel<ScriptMapper>(label);
}

void ScriptMapper::RegisterClassRecord()
{
    // The base class record has to exist before this class is registered on top of it; the check
    // keeps it from being registered twice.
    if (ClassIDToClassRecord(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClassRecord();
    RegisterClassWithBases(ClassID(ScriptMapper), int(sizeof(ScriptMapper)), &ScriptMapper::CreateInstance);
}

void RegisterClass_ScriptMapper()
{
    RegisterClassCallbacks(ClassID(ScriptMapper), &ScriptMapper::RegisterClassRecord, nullptr, nullptr, nullptr);
}
ORVEL_CLASS_REGISTRATION(ScriptMapper);

Shader* FindShaderForParsing(const std::string& name, std::vector<PPtr<Shader>>* dependencies, bool listOnly)
{
    // Nested parses below overwrite the name the parser's messages use.
    const std::string parsingName = GetCurrentShaderName();
    Shader* result = nullptr;
    if (listOnly)
    {
        // Looked up once for the whole loop; null means the name has no alias, and only the exact
        // comparison below applies.
        const char* current = FindShaderAlias(name);
        // By index: a nested parse may look shaders up in other lists, never append to this one
        // (its owner's parse is running, and a running parse is never entered again).
        for (std::size_t i = 0; dependencies != nullptr && i < dependencies->size() && result == nullptr; ++i)
        {
            Shader* shader = (*dependencies)[i].GetObject();
            if (shader == nullptr || shader->IsBeingParsed())
                continue;
            // The declared name is set by the parse, so a pending shader must be parsed before its
            // name can be compared, even if it then turns out not to match.
            shader->ParseIfNeeded();
            const std::string& declared = shader->GetDeclaredName();
            if (declared == name || (current != nullptr && declared == current))
                result = shader;
        }
    }
    else if (ScriptMapper* mapper = GetScriptMapperIfExists())
    {
        result = mapper->LookupShader(name);
        // A shader whose parse is still running has no finished form to offer. Answering null here
        // is what ends a cycle such as A falling back to B and B to A; no other shader of the same
        // name is tried.
        if (result != nullptr && result->IsBeingParsed())
            result = nullptr;
        if (result != nullptr)
        {
            result->ParseIfNeeded();
            // Recorded once only, however many times the source names it. A later parse with
            // listOnly can then find it without the ScriptMapper.
            if (dependencies != nullptr &&
                std::find(dependencies->begin(), dependencies->end(), PPtr<Shader>(result)) == dependencies->end())
                dependencies->push_back(PPtr<Shader>(result));
        }
    }
    // Shader::Parse reads the current name after its parse returns, so without this the outer
    // shader would take the declared name of the last nested one.
    SetCurrentShaderName(parsingName);
    return result;
}
