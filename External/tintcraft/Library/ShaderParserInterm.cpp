/*
 * Builds the intermediate objects that a shader parse fills in: channel bindings, tags, render
 * state defaults, properties and sub-program parameter tables. Tag maps share their sorted entries
 * between copies and clone them only before a change. Sub-program parameters depend on call order,
 * because an added constant buffer collects the vector and matrix parameters that follow it.
 */
#include "External/tintcraft/Library/ShaderParserInterm.h"

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <new>

void* ShaderParserAllocated::operator new(std::size_t size)
{
    void* p = LabeledMalloc(size, kDefaultMemoryAlignment, kMemShader, kAllocateOptionNone, __FILE__, __LINE__);
    // A new expression does not test the result of a throwing operator new, so returning null
    // would run the constructor on a null pointer.
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void ShaderParserAllocated::operator delete(void* p) noexcept
{
    // The label must match the one given at allocation.
    LabeledFree(p, kMemShader);
}

// ---------------------------------------------------------------------------------------------

void ParserChannelBindings::Reset()
{
    // -1 marks a slot as unbound; 0 would not do, since sources count from 0.
    for (int i = 0; i < kSlotCount; ++i)
        slots[i] = -1;
    targetMask = 0;
    sourceMask = 0;
}

// Range checks come first, then generic attributes accept any channel. The remaining slots take
// only their own kind: the second texture coordinate channel may feed any texture coordinate slot,
// but a normal may not. Tangents travel through texture coordinate slots.
bool ParserChannelBindings::IsValidBinding(int source, int target)
{
    if (source < 0 || source >= kVertexChannelCount || target < 0 || target >= kSlotCount)
        return false;
    if (target >= kVertexInputAttr0)
        return true;
    switch (source)
    {
        case kVertexChannelVertex: return target == kVertexInputVertex;
        case kVertexChannelNormal: return target == kVertexInputNormal;
        case kVertexChannelColor: return target == kVertexInputColor;
        case kVertexChannelTexCoord0:
        case kVertexChannelTexCoord1:
        case kVertexChannelTangent:
            return target >= kVertexInputTexCoord && target <= kVertexInputTexCoord7;
        default: return false;
    }
}

// With validate, a bad pair is reported and refused; without it, only the range is checked and a
// refusal is silent. Binding a slot again replaces its source.
bool ParserChannelBindings::Bind(int source, int target, bool validate, ShaderErrors* errors)
{
    if (validate && !IsValidBinding(source, target))
    {
        if (errors)
            errors->AddError(FormatString("Invalid channel binding (%d to %d)", source, target).c_str(), 0, false);
        return false;
    }
    // Unchecked bindings come from compiled programs; a name that is not a channel (-1) binds
    // nothing rather than setting a bit outside the masks.
    if (source < 0 || source >= kVertexChannelCount || target < 0 || target >= kSlotCount)
        return false;
    slots[target] = source;
    targetMask |= 1u << target;
    sourceMask |= 1u << source;
    return true;
}

// Bindings made here win over those in dest, while slots unbound here leave dest as it was.
void ParserChannelBindings::MergeInto(ParserChannelBindings& dest) const
{
    for (int i = 0; i < kSlotCount; ++i)
        if (slots[i] != -1)
            dest.slots[i] = slots[i];
    dest.targetMask |= targetMask;
    dest.sourceMask |= sourceMask;
}

// ---------------------------------------------------------------------------------------------

const ParserTagMap::Entries& ParserTagMap::Empty()
{
    static const Entries s_Empty;
    return s_Empty;
}

// Every change must go through here. It allocates entries on first use and clones them when
// another map shares them, so the other copies keep their values.
ParserTagMap::Entries& ParserTagMap::Mutable()
{
    if (!m_Entries)
        m_Entries = std::make_shared<Entries>();
    else if (m_Entries.use_count() > 1)
        m_Entries = std::make_shared<Entries>(*m_Entries);
    return *m_Entries;
}

namespace
{
struct EntryKeyLess
{
    bool operator()(const ParserTagMap::Entry& e, std::int32_t key) const { return e.first < key; }
};
} // namespace

void ParserTagMap::Set(std::int32_t key, std::int32_t value)
{
    // Must come before the search: it may replace the vector, which would leave an earlier
    // iterator pointing into the shared one.
    Entries& entries = Mutable();
    // Finds the first key not below the wanted one, which is either the entry to overwrite or the
    // place where an insert keeps the vector sorted.
    Entries::iterator it = std::lower_bound(entries.begin(), entries.end(), key, EntryKeyLess());
    if (it != entries.end() && it->first == key)
        it->second = value;
    else
        entries.insert(it, Entry(key, value));
}

// Adds the other map's tags whose keys are missing here. The result is the size of a newly built
// vector, or 0 if none was built. Merging {1:5, 2:6} into {1:9, 3:7} gives {1:9, 2:6, 3:7} and
// returns 3.
std::size_t ParserTagMap::MergeKeepExisting(const ParserTagMap& other)
{
    if (other.empty())
        return 0;
    if (empty())
    {
        // An empty map just shares the other's entries, without copying; a later Set on either one
        // clones them first.
        m_Entries = other.m_Entries;
        return 0;
    }
    // If each key is already present, the current entries stay, so their sharing with other copies
    // is kept.
    bool anyNew = false;
    for (const Entry& e : other)
        if (Find(e.first) == nullptr)
        {
            anyNew = true;
            break;
        }
    if (!anyNew)
        return 0;
    Entries merged;
    merged.reserve(size() + other.size());
    const_iterator a = begin(), aEnd = end(), b = other.begin(), bEnd = other.end();
    // Merges two sorted runs in one pass. The end tests stand before the comparisons so that
    // neither iterator is read past its end.
    while (a != aEnd || b != bEnd)
    {
        if (b == bEnd || (a != aEnd && a->first < b->first))
            merged.push_back(*a++);
        else if (a == aEnd || b->first < a->first)
            merged.push_back(*b++);
        else
        {
            merged.push_back(*a++); // present keys keep their value
            ++b;
        }
    }
    const std::size_t count = merged.size();
    // A new vector is put in place rather than the old one being edited, so maps that shared the
    // old entries are unaffected.
    m_Entries = std::make_shared<Entries>(std::move(merged));
    return count;
}

// Binary search, which relies on the entries being sorted by key. The pointer leads into the
// entries, so use it before the map is changed.
const std::int32_t* ParserTagMap::Find(std::int32_t key) const
{
    if (!m_Entries)
        return nullptr;
    Entries::const_iterator it = std::lower_bound(m_Entries->begin(), m_Entries->end(), key, EntryKeyLess());
    if (it != m_Entries->end() && it->first == key)
        return &it->second;
    return nullptr;
}

bool ParserTagMap::operator==(const ParserTagMap& o) const
{
    // The size test must come first, as std::equal reads as many entries from o as this map has.
    // Sorted keys make a pairwise comparison enough.
    return size() == o.size() && std::equal(begin(), end(), o.begin());
}

// ---------------------------------------------------------------------------------------------

ParserShaderState ParserShaderState::MakeDefault()
{
    // Built anew on each call, so the property ids come from the current name table and do not go
    // stale when that table is rebuilt. The fog values are 0 but tied to global property names.
    ParserShaderState s;
    s.fogStart = ParserFloatValue(0.0f, FastPropertyName::Intern("orvel_FogStart"));
    s.fogEnd = ParserFloatValue(0.0f, FastPropertyName::Intern("orvel_FogEnd"));
    s.fogDensity = ParserFloatValue(0.0f, FastPropertyName::Intern("orvel_FogDensity"));
    s.fogColor = ParserVectorValue(0, 0, 0, 0);
    s.fogColor.property = FastPropertyName::Intern("orvel_FogColor");
    s.fogMode = -1;
    return s;
}

// Copies only the material group, leaving the rest of the state alone; a field added to that group
// has to be added here too.
void ParserShaderState::CopyMaterialFrom(const ParserShaderState& o)
{
    ambient = o.ambient;
    diffuse = o.diffuse;
    specular = o.specular;
    emission = o.emission;
    shininess = o.shininess;
}

void ParserShaderState::CopyFogFrom(const ParserShaderState& o)
{
    fogStart = o.fogStart;
    fogEnd = o.fogEnd;
    fogDensity = o.fogDensity;
    fogColor = o.fogColor;
    fogMode = o.fogMode;
}

// Covers three sets of operations: the common ones, those for front faces and those for back
// faces.
void ParserShaderState::CopyStencilFrom(const ParserShaderState& o)
{
    stencilRef = o.stencilRef;
    stencilReadMask = o.stencilReadMask;
    stencilWriteMask = o.stencilWriteMask;
    stencilPass = o.stencilPass;
    stencilFail = o.stencilFail;
    stencilZFail = o.stencilZFail;
    stencilComp = o.stencilComp;
    stencilPassFront = o.stencilPassFront;
    stencilFailFront = o.stencilFailFront;
    stencilZFailFront = o.stencilZFailFront;
    stencilCompFront = o.stencilCompFront;
    stencilPassBack = o.stencilPassBack;
    stencilFailBack = o.stencilFailBack;
    stencilZFailBack = o.stencilZFailBack;
    stencilCompBack = o.stencilCompBack;
}

// ---------------------------------------------------------------------------------------------

void AddColorProperty(ParserPropertyList& list, const std::string& name, const std::string& description,
    int flags, float x, float y, float z, float w)
{
    // Stored like a vector; only the type tells the two apart. None of these functions looks for
    // an earlier property of the same name, so duplicates are appended.
    ParserProperty p(name, description, kParserPropColor, flags);
    p.values[0] = x; p.values[1] = y; p.values[2] = z; p.values[3] = w;
    list.push_back(std::move(p));
}

void AddVectorProperty(ParserPropertyList& list, const std::string& name, const std::string& description,
    int flags, float x, float y, float z, float w)
{
    ParserProperty p(name, description, kParserPropVector, flags);
    p.values[0] = x; p.values[1] = y; p.values[2] = z; p.values[3] = w;
    list.push_back(std::move(p));
}

void AddFloatProperty(ParserPropertyList& list, const std::string& name, const std::string& description,
    int flags, float value)
{
    ParserProperty p(name, description, kParserPropFloat, flags);
    // Only the first value is written; the others stay as the constructor left them.
    p.values[0] = value;
    list.push_back(std::move(p));
}

void AddRangeProperty(ParserPropertyList& list, const std::string& name, const std::string& description,
    int flags, float value, float minimum, float maximum)
{
    ParserProperty p(name, description, kParserPropRange, flags);
    // The default comes first, then the limits: a range of 0 to 1 with default 0.5 is stored as
    // 0.5, 0, 1. The default is not clamped to the limits.
    p.values[0] = value; p.values[1] = minimum; p.values[2] = maximum;
    list.push_back(std::move(p));
}

void AddTextureProperty(ParserPropertyList& list, const std::string& name, const std::string& description,
    int flags, const ParserTextureDefaults& defaults)
{
    ParserProperty p(name, description, kParserPropTexture, flags);
    p.matrixName = defaults.matrixName;
    p.defaultTexture = defaults.defaultTexture;
    p.dimension = defaults.dimension;
    p.texGen = defaults.texGen;
    list.push_back(std::move(p));
}

// ---------------------------------------------------------------------------------------------

ParserSubProgram::ParserSubProgram()
{
    vectorParams.reserve(8);
    matrixParams.reserve(4);
    textureParams.reserve(4);
}

// Goes to the constant buffer added last, or to the loose list while there is none. Loose
// parameters must therefore be added before the first buffer, and each buffer's own before the
// next one.
void ParserSubProgram::AddVectorParam(int index, int dim, const std::string& name)
{
    VectorParam p{ name, index, dim };
    if (!constantBuffers.empty())
        constantBuffers.back().vectorParams.push_back(std::move(p));
    else
        vectorParams.push_back(std::move(p));
}

void ParserSubProgram::AddMatrixParam(int index, const std::string& name, int rowCount)
{
    MatrixParam p{ name, index, rowCount };
    if (!constantBuffers.empty())
        constantBuffers.back().matrixParams.push_back(std::move(p));
    else
        matrixParams.push_back(std::move(p));
}

void ParserSubProgram::AddTextureParam(int unit, const std::string& name, int dim, int samplerIndex)
{
    // Textures stay in one list whether or not constant buffers exist. The fields are in a
    // different order from the arguments, and as all three numbers are ints a mix-up would still
    // compile.
    textureParams.push_back(TextureParam{ name, unit, samplerIndex, dim });
}

void ParserSubProgram::SetKeywords(const std::vector<std::string>& names)
{
    // Replaces any earlier keywords instead of adding to them. Word 0 is the low half, as in the
    // masks of Program.
    const ShaderKeywordSet set = BuildShaderKeywordSet(names);
    keywords[0] = set.words[0];
    keywords[1] = set.words[1];
}

void ParserSubProgram::AddConstantBuffer(const std::string& name, int size)
{
    ConstantBuffer cb;
    cb.name = name;
    cb.size = size;
    constantBuffers.push_back(std::move(cb));
}

// Recorded by name in a list of its own, without checking that a buffer of that name has been
// added.
void ParserSubProgram::AddConstantBufferBinding(const std::string& name, int index)
{
    constantBufferBindings.push_back(BufferBinding{ name, index });
}

void ParserSubProgram::AddBuffer(int index, const std::string& name)
{
    buffers.push_back(BufferBinding{ name, index });
}

// Works on a copy. Pass::GetLightMode uses it to search an option string regardless of case.
std::string ToUpperShaderName(const std::string& text)
{
    std::string result(text);
    for (char& c : result)
        c = ToUpper(c);
    return result;
}
