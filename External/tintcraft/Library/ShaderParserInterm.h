#pragma once
// The parse tree of a shader: a plain tree of records that mirrors the source, built by the
// parser's actions and walked once to build the runtime shader objects. Also the render-state
// record that the parser stacks while it reads nested blocks.
//
// Every record here lives on the main thread during one parse (and the tree-to-shader step
// after it). Records are allocated under the shader memory label.

#include "External/tintcraft/Library/ShaderParserValues.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramKinds.h"
#include "Runtime/GfxDevice/TextureCombiners.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ShaderErrors;

// Records of the tree allocate themselves under kMemShader.
struct ShaderParserAllocated
{
    static void* operator new(std::size_t size);
    static void operator delete(void* p) noexcept;
};

// A colour value as the parser reads it: the stored value plus the text of a property reference.
struct ParserColorValue : ParserVectorValue
{
    std::string propertyName; // the reference's text, empty for literals
};

// ---------------------------------------------------------------------------------------------
// Channel bindings: which vertex channel feeds which input slot.

struct ParserChannelBindings
{
    enum { kSlotCount = kVertexInputCount };

    std::int32_t slots[kSlotCount];  // source VertexChannel per target VertexInputSlot, -1 unset
    std::uint32_t targetMask;        // bit t: slot t was set
    std::uint32_t sourceMask;        // bit s: channel s was used

    ParserChannelBindings() { Reset(); }

    void Reset();
    // Sets target to source. With validate the pair is checked first; an invalid pair is reported
    // as "Invalid channel binding (%d to %d)" (line 0) and nothing is written. Sources and targets
    // outside the channel and slot ranges are never written. Returns whether the pair was written.
    bool Bind(int source, int target, bool validate, ShaderErrors* errors);
    // Copies every set slot into dest and ORs the masks in.
    void MergeInto(ParserChannelBindings& dest) const;

    bool IsEmpty() const { return targetMask == 0; }
    // Vertex to Vertex, Normal to Normal, Color to Color, the texture coordinates and the tangent
    // to any TexCoord slot, anything to a generic attribute slot.
    static bool IsValidBinding(int source, int target);
};

// ---------------------------------------------------------------------------------------------
// Tag maps: tag ID -> value ID, ordered by key. Copies are cheap (the entries are shared until
// one of the copies changes), so stacking and copying render states costs nothing per tag.

class ParserTagMap
{
public:
    typedef std::pair<std::int32_t, std::int32_t> Entry;
    typedef std::vector<Entry> Entries;
    typedef Entries::const_iterator const_iterator;

    // Inserts or replaces.
    void Set(std::int32_t key, std::int32_t value);
    // Adds the entries of other whose keys are not present yet (present keys keep their value).
    // Returns the number of entries written into fresh storage (0 when nothing changed or the
    // entries of other could be shared).
    std::size_t MergeKeepExisting(const ParserTagMap& other);
    // The value of key, or null.
    const std::int32_t* Find(std::int32_t key) const;

    std::size_t size() const { return m_Entries ? m_Entries->size() : 0; }
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return m_Entries ? m_Entries->begin() : Empty().begin(); }
    const_iterator end() const { return m_Entries ? m_Entries->end() : Empty().end(); }
    bool operator==(const ParserTagMap& o) const;

private:
    Entries& Mutable();
    static const Entries& Empty();

    std::shared_ptr<Entries> m_Entries;
};

// ---------------------------------------------------------------------------------------------
// The render state the parser carries into nested blocks.

struct ParserShaderState : ShaderParserAllocated
{
    std::string name;                         // "Name", upper-cased
    std::int32_t zTest = kFuncLEqual;         // CompareFunction, 0 = test disabled
    std::int32_t alphaTest = kFuncDisabled;   // CompareFunction, 0 = no alpha test
    ParserFloatValue alphaTestValue;
    ParserFloatValue shininess;
    std::int32_t cull = kCullBack;            // CullMode
    bool zWrite = true;
    bool lighting = false;
    bool alphaToMask = false;
    std::int32_t srcBlend = kBlendOne, dstBlend = kBlendZero;
    std::int32_t srcBlendAlpha = kBlendOne, dstBlendAlpha = kBlendZero;
    std::int32_t blendOp = kBlendOpAdd, blendOpAlpha = kBlendOpAdd;
    std::int32_t colorMask = 15;              // R 8, G 4, B 2, A 1
    ParserVectorValue color = ParserVectorValue(0, 0, 0, 1);
    ParserVectorValue ambient = ParserVectorValue(0, 0, 0, 1);
    ParserVectorValue diffuse = ParserVectorValue(0, 0, 0, 1);
    ParserVectorValue specular = ParserVectorValue(0, 0, 0, 1);
    ParserVectorValue emission = ParserVectorValue(0, 0, 0, 1);
    bool separateSpecular = false;
    std::int32_t stencilPass = kStencilOpKeep, stencilFail = kStencilOpKeep;
    std::int32_t stencilZFail = kStencilOpKeep, stencilComp = kFuncAlways;
    std::int32_t stencilPassFront = kStencilOpKeep, stencilFailFront = kStencilOpKeep;
    std::int32_t stencilZFailFront = kStencilOpKeep, stencilCompFront = kFuncAlways;
    std::int32_t stencilPassBack = kStencilOpKeep, stencilFailBack = kStencilOpKeep;
    std::int32_t stencilZFailBack = kStencilOpKeep, stencilCompBack = kFuncAlways;
    std::uint8_t stencilReadMask = 255, stencilWriteMask = 255;
    ParserFloatValue stencilRef;
    ParserFloatValue fogStart, fogEnd, fogDensity; // the bottom state names the fog properties
    ParserVectorValue fogColor = ParserVectorValue(0, 0, 0, 0);
    std::int32_t fogMode = -1;                // -1 the scene's fog, 0 off, 1 linear, 2 exp, 3 exp2
    float offsetFactor = 0.0f, offsetUnits = 0.0f;
    std::int32_t colorMaterial = 0;           // 0 none, 1 emission, 2 ambient and diffuse
    ParserChannelBindings channelBindings;
    ParserTagMap tags;
    std::int32_t lod = 0;

    // The state at the bottom of the stack: the defaults above with the fog values reading the
    // global fog properties ("orvel_FogStart", "orvel_FogEnd", "orvel_FogDensity",
    // "orvel_FogColor").
    static ParserShaderState MakeDefault();

    // Field-group copies used when a Material, Fog or Stencil block closes.
    void CopyMaterialFrom(const ParserShaderState& o);
    void CopyFogFrom(const ParserShaderState& o);
    void CopyStencilFrom(const ParserShaderState& o);
};

// ---------------------------------------------------------------------------------------------
// Properties

enum ParserPropertyKind : std::int32_t
{
    kParserPropColor = 0,
    kParserPropVector = 1,
    kParserPropFloat = 2,
    kParserPropRange = 3,
    kParserPropTexture = 4
};

enum ParserPropertyFlags : std::int32_t
{
    kParserPropHideInInspector = 1
};

struct ParserProperty
{
    std::string name;
    std::string description;
    std::int32_t kind = kParserPropFloat;
    std::int32_t flags = 0;
    float values[4] = { 0, 0, 0, 0 }; // Color/Vector xyzw; Float default; Range default, min, max
    std::string matrixName;           // texture-matrix property of a Texture, empty = none
    std::string defaultTexture;       // a Texture's default texture name
    std::int32_t dimension = 5;       // texture dimension; 5 ("any") when not a Texture
    std::int32_t texGen = kTexGenNone;

    ParserProperty() = default;
    ParserProperty(const std::string& n, const std::string& d, int k, int f)
        : name(n), description(d), kind(k), flags(f) {}
};

typedef std::vector<ParserProperty> ParserPropertyList;

struct ParserTextureDefaults
{
    std::string matrixName;
    std::string defaultTexture;
    std::int32_t dimension = 2;
    std::int32_t texGen = kTexGenNone;
};

void AddColorProperty(ParserPropertyList& list, const std::string& name, const std::string& description,
    int flags, float x, float y, float z, float w);
void AddVectorProperty(ParserPropertyList& list, const std::string& name, const std::string& description,
    int flags, float x, float y, float z, float w);
void AddFloatProperty(ParserPropertyList& list, const std::string& name, const std::string& description,
    int flags, float value);
void AddRangeProperty(ParserPropertyList& list, const std::string& name, const std::string& description,
    int flags, float value, float minimum, float maximum);
void AddTextureProperty(ParserPropertyList& list, const std::string& name, const std::string& description,
    int flags, const ParserTextureDefaults& defaults);

// ---------------------------------------------------------------------------------------------
// Programs

struct ParserSubProgram : ShaderParserAllocated
{
    struct VectorParam { std::string name; std::int32_t index; std::int32_t dim; };
    struct MatrixParam { std::string name; std::int32_t index; std::int32_t rowCount; };
    struct TextureParam { std::string name; std::int32_t index; std::int32_t samplerIndex; std::int32_t dim; };
    struct BufferBinding { std::string name; std::int32_t index; };
    struct ConstantBuffer
    {
        std::string name;
        std::int32_t size;
        std::vector<VectorParam> vectorParams;
        std::vector<MatrixParam> matrixParams;
    };

    std::string text;                         // the last string item
    ParserChannelBindings bindings;           // unchecked
    std::uint32_t keywords[2] = { 0, 0 };     // keyword-index mask, low word first
    std::vector<VectorParam> vectorParams;
    std::vector<MatrixParam> matrixParams;
    std::vector<TextureParam> textureParams;
    std::vector<BufferBinding> buffers;
    std::vector<ConstantBuffer> constantBuffers;
    std::vector<BufferBinding> constantBufferBindings;

    ParserSubProgram();

    // Vector and matrix parameters go into the last constant buffer once one was opened.
    void AddVectorParam(int index, int dim, const std::string& name);
    void AddMatrixParam(int index, const std::string& name, int rowCount);
    void AddTextureParam(int unit, const std::string& name, int dim, int samplerIndex);
    void SetKeywords(const std::vector<std::string>& names);
    void AddConstantBuffer(const std::string& name, int size);
    void AddConstantBufferBinding(const std::string& name, int index);
    void AddBuffer(int index, const std::string& name);
};

struct ParserProgram : ShaderParserAllocated
{
    std::vector<std::unique_ptr<ParserSubProgram>> subPrograms;
};

// ---------------------------------------------------------------------------------------------
// Passes and sub-shaders

struct ParserTextureStage
{
    std::int32_t texture = -1;                        // property ID of the stage's texture
    std::int32_t matrix = -1;                         // property ID of the texture matrix
    TextureCombiner colorCombiner = kDefaultColorCombiner;
    TextureCombiner alphaCombiner = kDefaultAlphaCombiner;
    ParserVectorValue constantColor;                  // four {0, -1} and property -1
    bool hasConstantColor = false;
};

namespace Tintcraft
{
enum ParserPassKind : std::int32_t
{
    kParserPassNormal = 0,
    kParserPassUse = 1,
    kParserPassGrab = 2
};

struct ParserBasePass : ShaderParserAllocated
{
    explicit ParserBasePass(int k) : kind(k) {}
    virtual ~ParserBasePass() {}

    std::int32_t kind;
};

struct ParserPass : ParserBasePass
{
    ParserPass() : ParserBasePass(kParserPassNormal) {}

    ParserShaderState state;                          // the whole state at the pass's "}"
    std::vector<ParserTextureStage> textureStages;
    std::unique_ptr<ParserProgram> programs[kGpuProgramKindCount]; // by GpuProgramKind; 0 unused
};

struct ParserGrabPass : ParserBasePass
{
    ParserGrabPass() : ParserBasePass(kParserPassGrab) {}

    std::string name;        // upper-cased
    std::string textureName; // empty = the default grab texture
    ParserTagMap tags;
};

struct ParserUsePass : ParserBasePass
{
    explicit ParserUsePass(const std::string& n) : ParserBasePass(kParserPassUse), name(n) {}

    std::string name;        // shader name, "/", pass name
};
} // namespace Tintcraft

struct ParserSubShader : ShaderParserAllocated
{
    std::vector<std::unique_ptr<Tintcraft::ParserBasePass>> passes;
    ParserTagMap tags;
    std::int32_t lod = 0;
};

struct ParserShader : ShaderParserAllocated
{
    ParserPropertyList properties;
    std::vector<std::unique_ptr<ParserSubShader>> subShaders;
    std::string name;
    std::string customEditorName;
    std::string fallbackName;                                  // empty = none
    std::vector<std::pair<std::string, std::string>> dependencies; // (dependency name, shader name)
    bool fallbackOff = false;                                  // "Fallback Off"
};

// a-z turned to A-Z; every other byte unchanged.
std::string ToUpperShaderName(const std::string& text);
