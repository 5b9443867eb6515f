/*
 * Turns shader source into a runtime shader and picks which of its subshaders runs. ParseShader
 * gets a parse tree, then builds from it downwards: subshaders, passes, programs, and one
 * subprogram per keyword combination. Fallback subshaders are then appended and unsupported ones
 * removed, in that order. PostLoadSetup works on the finished list and must run before the active
 * subshader, the path table or the queue is relied on. The builders share one context, and report
 * problems through its error list or by returning null.
 */
#include "External/tintcraft/Library/IntShader.h"

#include "External/tintcraft/Library/Pass.h"
#include "External/tintcraft/Library/Program.h"
#include "External/tintcraft/Library/TintcraftParse.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramKinds.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <map>

namespace Tintcraft
{
// Null means either an unknown shader or one that is not supported, so callers treat both as not
// found.
IntShader* ShaderLookup::Find(const std::string& name) const
{
    ::Shader* shader = FindShaderForParsing(name, dependencies, listOnly);
    return shader != nullptr && shader->IsSupported() ? shader->GetParsed() : nullptr;
}

IntShader::IntShader() : defaultProperties(new PropertySheet()) {}

IntShader::~IntShader()
{
    if (defaultProperties)
        defaultProperties->Release();
    for (SubShader* s : subShaders)
        delete s;
}

// Appends clones of the fallback's subshaders behind the shader's own. PostLoadSetup prefers lower
// indices, so the shader's own subshaders win where both qualify. They are cloned because each
// shader deletes its subshaders in its destructor; sharing the pointers would delete them twice.
void IntShader::ResolveFallback(const std::string& shaderName, const ShaderLookup& lookup)
{
    if (fallbackName.empty())
        return;
    IntShader* fallback = lookup.Find(fallbackName);
    // A shader that finds itself must stop here: the loop below would append to the list it is
    // walking.
    if (fallback == nullptr || fallback == this)
    {
        PrintConsole("Shader '%s': fallback shader '%s' not found\n", shaderName.c_str(), fallbackName.c_str());
        return;
    }
    subShaders.reserve(subShaders.size() + fallback->subShaders.size());
    for (SubShader* s : fallback->subShaders)
        subShaders.push_back(SubShader::Clone(*s));
}

// A missing dependency is logged and nothing more. Subshaders that cannot run are deleted, which
// may leave the list empty; ParseShader checks for that.
void IntShader::ResolveDependencies(const std::string& shaderName, const ShaderLookup& lookup)
{
    for (const auto& dependency : dependencies)
        if (lookup.Find(dependency.second) == nullptr)
            PrintConsole("Shader '%s': dependency '%s' shader '%s' not found\n", shaderName.c_str(),
                dependency.first.c_str(), dependency.second.c_str());
    // Runs from the back so that an erase does not shift the entries still to be tested.
    for (std::size_t i = subShaders.size(); i-- > 0;)
        if (!subShaders[i]->IsSupported(defaultProperties))
        {
            delete subShaders[i];
            subShaders.erase(subShaders.begin() + std::ptrdiff_t(i));
        }
    for (SubShader* s : subShaders)
        s->ComputeChannelMask(defaultProperties);
}

// Chooses the active subshader and one subshader for each of four render paths, then reads the
// queue and projector tags of the active one. It starts from reset values, so it can run again
// after a LOD limit changes.
void IntShader::PostLoadSetup()
{
    for (SubShader* s : subShaders)
        s->Setup();
    // A maximumLOD of -1 means the shader sets no limit of its own and the global one applies.
    const std::int32_t maxLOD = maximumLOD == -1 ? GetGlobalMaximumLOD() : maximumLOD;
    activeSubShader = -1;
    for (int path = 0; path < 4; ++path)
    {
        pathSubShader[path] = -1;
        for (int i = 0; i < int(subShaders.size()); ++i)
        {
            if (subShaders[std::size_t(i)]->lod > maxLOD)
                continue;
            // Settled while path 0 is scanned: the first subshader within the limit, whatever its
            // paths. With a limit of 200 and LODs 300, 200 and 100, index 1 becomes active.
            if (activeSubShader < 0)
                activeSubShader = i;
            if (subShaders[std::size_t(i)]->renderPathFlags & (1u << path))
            {
                pathSubShader[path] = i;
                break;
            }
        }
    }
    // A path gives up its subshader when a lower-numbered path has an earlier one; equal indices
    // are kept. From { 2, 0, 1, 0 }, path 2 loses its 1 because path 1 has 0, while path 3 keeps
    // its 0. Path 2 goes before path 3, so a choice just dropped no longer counts against path 3.
    for (int path : { 0, 2, 3 })
    {
        if (pathSubShader[path] == -1)
            continue;
        for (int j = 0; j < path; ++j)
            if (pathSubShader[j] != -1 && pathSubShader[j] < pathSubShader[path])
            {
                pathSubShader[path] = -1;
                break;
            }
    }
    // When every subshader is above the limit, the first one is used anyway.
    if (activeSubShader < 0)
        activeSubShader = 0;

    // Tag values are stored as ids too, so the text "true" is looked up once and compared as a
    // number.
    const int ignoreProjectorTag = GetShaderTagID("IGNOREPROJECTOR");
    const int trueValue = GetShaderTagID("true");
    queue = 2000;
    ignoreProjector = false;
    // The defaults are set before this return, because without subshaders there are no tags to
    // read and index 0 does not exist.
    if (subShaders.empty())
        return;
    const SubShader& active = GetActiveSubShader();
    ReadQueueTag(active.tags, &queue);
    if (const std::int32_t* value = active.tags.Find(ignoreProjectorTag))
        ignoreProjector = *value == trueValue;
}

// A subshader's own queue wins unless it is -1. An index out of range, such as -1, gives the queue
// PostLoadSetup found for the active subshader.
std::int32_t IntShader::GetQueue(int subShaderIndex) const
{
    if (subShaderIndex >= 0 && subShaderIndex < int(subShaders.size()) && subShaders[std::size_t(subShaderIndex)]->queue != -1)
        return subShaders[std::size_t(subShaderIndex)]->queue;
    return queue;
}

// The caller gets a new sheet copied from the defaults and must release it.
PropertySheet* IntShader::CreatePropertySheet() const
{
    return new PropertySheet(*defaultProperties);
}

void IntShader::ReleaseMainThreadResources()
{
    for (SubShader* s : subShaders)
        s->ReleaseMainThreadResources();
}

// Without activeOnly, the first subshader in list order that has the tag answers, even if it is
// not the active one. -1 means the tag was not found.
std::int32_t IntShader::GetTagValue(std::int32_t tag, bool activeOnly) const
{
    if (subShaders.empty())
        return -1;
    if (activeOnly)
    {
        const std::int32_t* value = GetActiveSubShader().tags.Find(tag);
        return value ? *value : -1;
    }
    for (const SubShader* s : subShaders)
        if (const std::int32_t* value = s->tags.Find(tag))
            return *value;
    return -1;
}

// ------------------------------------------------------------------------------------------------
// From the parse tree to the runtime objects

namespace
{
// Passed by reference through the builders. It refers to the caller's lookup and error list, so it
// must not outlive the ParseShader call that makes it.
struct BuildContext
{
    const ShaderLookup& lookup;
    ::ShaderErrors& errors;
    int rendererKind;
};

// Notes a property in two places: the pass's set, with its size in bytes, and the subshader's
// list, which holds each name once however many passes use it. A name of -1 marks a literal value
// and is skipped; a null pass leaves just the list to fill.
void RecordPropertyUse(std::vector<std::int32_t>& subShaderList, Pass* pass, std::int32_t name, int bytes)
{
    if (name == -1)
        return;
    if (pass)
        pass->GetUsedProperties().Add(name, bytes);
    for (std::int32_t existing : subShaderList)
        if (existing == name)
            return;
    subShaderList.push_back(name);
}

void ConvertFloat(ParserFloatValue& out, const ParserFloatValue& in, std::vector<std::int32_t>& list, Pass* pass)
{
    out = in;
    RecordPropertyUse(list, pass, in.property, 4);
}

// A colour is either one vector property of 16 bytes or four components that may each name a float
// property. With a property in the first component and literals in the rest, a single 4-byte use
// is recorded.
void ConvertColor(ParserColorValue& out, const ParserVectorValue& in, std::vector<std::int32_t>& list, Pass* pass)
{
    // Assigns just the base part, so whatever the colour type adds to it keeps its value.
    static_cast<ParserVectorValue&>(out) = in;
    if (in.property != -1)
        RecordPropertyUse(list, pass, in.property, 16);
    else
        for (int i = 0; i < 4; ++i)
            RecordPropertyUse(list, pass, in[i].property, 4);
}

// Three keeps with an always-passing comparison change nothing, so such a side needs no stencil.
// The argument order is that of the front and back arrays in BuildShaderState.
bool StencilSideEnabled(std::int32_t pass, std::int32_t fail, std::int32_t zfail, std::int32_t comp)
{
    return pass != kStencilOpKeep || fail != kStencilOpKeep || zfail != kStencilOpKeep || comp != kFuncAlways;
}

// Fills a pass's state from the parsed one. Values that may come from properties are copied with
// their names and recorded as used; the fixed blend, depth, raster and stencil settings become
// device state objects, so a GfxDevice must exist by now.
void BuildShaderState(ShaderState& state, const ParserShaderState& in, std::vector<std::int32_t>& list, Pass* pass)
{
    ConvertFloat(state.alphaReference, in.alphaTestValue, list, pass);
    ConvertFloat(state.shininess, in.shininess, list, pass);
    ConvertColor(state.color, in.color, list, pass);
    ConvertColor(state.ambient, in.ambient, list, pass);
    ConvertColor(state.diffuse, in.diffuse, list, pass);
    ConvertColor(state.specular, in.specular, list, pass);
    ConvertColor(state.emission, in.emission, list, pass);
    ConvertFloat(state.fogStart, in.fogStart, list, pass);
    ConvertFloat(state.fogEnd, in.fogEnd, list, pass);
    ConvertFloat(state.fogDensity, in.fogDensity, list, pass);
    ConvertColor(state.fogColor, in.fogColor, list, pass);
    ConvertFloat(state.stencilReference, in.stencilRef, list, pass);
    state.lighting = in.lighting;
    state.separateSpecular = in.separateSpecular;
    state.fogMode = in.fogMode;
    state.colorMaterial = in.colorMaterial;
    // A slot of -1 is unbound, so this tells whether the pass feeds any channel into the vertex
    // colour.
    state.usesVertexColor = in.channelBindings.slots[kVertexInputColor] != -1;

    GfxDevice& device = *GetGfxDevice();
    GfxBlendState blend;
    blend.srcBlend = in.srcBlend;
    blend.dstBlend = in.dstBlend;
    blend.srcBlendAlpha = in.srcBlendAlpha;
    blend.dstBlendAlpha = in.dstBlendAlpha;
    blend.blendOp = in.blendOp;
    blend.blendOpAlpha = in.blendOpAlpha;
    blend.renderTargetWriteMask = std::uint32_t(in.colorMask);
    blend.alphaTest = in.alphaTest;
    blend.alphaToMask = in.alphaToMask;
    state.blendState = device.CreateBlendState(blend);

    GfxDepthState depth;
    depth.depthWrite = in.zWrite;
    depth.depthFunc = in.zTest;
    state.depthState = device.CreateDepthState(depth);

    GfxRasterState raster;
    raster.cullMode = in.cull;
    // The bias is a whole number, cut towards zero: 1.9 gives 1 and -1.9 gives -1. The slope
    // factor below keeps its fraction.
    raster.depthBias = std::int32_t(std::trunc(in.offsetUnits));
    raster.slopeScaledDepthBias = in.offsetFactor;
    state.rasterState = device.CreateRasterState(raster);

    std::int32_t front[4] = { in.stencilPassFront, in.stencilFailFront, in.stencilZFailFront, in.stencilCompFront };
    std::int32_t back[4] = { in.stencilPassBack, in.stencilFailBack, in.stencilZFailBack, in.stencilCompBack };
    // Side-less settings that do something replace all four values of a side, not just the ones
    // that differ. If they are at their defaults, the per-side settings stay.
    if (StencilSideEnabled(in.stencilPass, in.stencilFail, in.stencilZFail, in.stencilComp))
    {
        const std::int32_t sideless[4] = { in.stencilPass, in.stencilFail, in.stencilZFail, in.stencilComp };
        // Side-less settings reach the faces that are drawn: the back faces under Cull Front,
        // the front faces under Cull Back, and both under Cull Off.
        if (in.cull == kCullFront || in.cull == kCullOff)
            std::copy(sideless, sideless + 4, back);
        if (in.cull != kCullFront)
            std::copy(sideless, sideless + 4, front);
    }
    GfxStencilState stencil;
    const bool frontOn = StencilSideEnabled(front[0], front[1], front[2], front[3]);
    const bool backOn = StencilSideEnabled(back[0], back[1], back[2], back[3]);
    // One switch serves both faces. When one side alone needs the test, the other still carries
    // keep and always, so it stays without effect.
    stencil.stencilEnable = frontOn || backOn;
    stencil.readMask = in.stencilReadMask;
    stencil.writeMask = in.stencilWriteMask;
    stencil.stencilPassOpFront = front[0];
    stencil.stencilFailOpFront = front[1];
    stencil.stencilZFailOpFront = front[2];
    stencil.stencilFuncFront = front[3];
    stencil.stencilPassOpBack = back[0];
    stencil.stencilFailOpBack = back[1];
    stencil.stencilZFailOpBack = back[2];
    stencil.stencilFuncBack = back[3];
    state.stencilState = device.CreateStencilState(stencil);
}

// Compiles one program text and adds the bindings and parameters the parser found. The compiler
// gets the subprogram first and may fill in its channels, which is why the parsed bindings are a
// second choice. The caller owns the result, even when it has no usable program.
SubProgram* BuildSubProgram(const ParserSubProgram& in, BuildContext& ctx, Pass& pass)
{
    SubProgram* sub = new SubProgram();
    sub->SetGpuProgram(GetGfxDevice()->CompileGpuProgram(*sub, in.text, ctx.errors, &pass.GetUsedProperties()));
    VertexChannelBindings& channels = sub->GetChannels();
    // Parsed bindings are used when compiling left no targets. If those are empty as well, the
    // vertex position is bound so that the program has at least one input.
    if (channels.GetTargetMask() == 0)
    {
        for (int slot = 0; slot < ParserChannelBindings::kSlotCount; ++slot)
            if (in.bindings.slots[slot] >= 0)
                channels.Bind(VertexChannel(in.bindings.slots[slot]), VertexInputSlot(slot));
        if (channels.GetTargetMask() == 0)
            channels.Bind(kVertexChannelVertex, kVertexInputVertex);
        channels.UpdateDefaultFlag();
    }
    UsedPropertySet* used = &pass.GetUsedProperties();
    GpuProgramParameters& params = sub->GetParameters(0);
    for (const ParserSubProgram::VectorParam& p : in.vectorParams)
        params.AddVectorParam(p.index, p.dim, p.name.c_str(), used);
    for (const ParserSubProgram::MatrixParam& p : in.matrixParams)
        params.AddMatrixParam(p.index, p.name.c_str(), p.rowCount, 4, used);
    for (const ParserSubProgram::TextureParam& p : in.textureParams)
        params.AddTextureParam(p.index, p.samplerIndex, p.name.c_str(), p.dim, used);
    GpuProgram* gpu = sub->GetGpuProgram();
    // The count covers the texture parameters gathered so far, so this must follow the loop above.
    // Marking the program unsupported lets BuildProgram try a later text with the same keywords.
    if (gpu && std::int32_t(params.GetTextureParams().size()) > GetGraphicsCaps().maxTexUnits)
        gpu->MarkNotSupported();
    for (const ParserSubProgram::BufferBinding& b : in.buffers)
        params.AddBufferParam(b.index, b.name.c_str(), used);
    return sub;
}

// The variants of one program slot: one per keyword combination, the first usable text of each.
Program* BuildProgram(const ParserProgram& in, BuildContext& ctx, Pass& pass)
{
    const std::uint64_t nativeShadowBit = 1ull << kKeywordShadowsNative;
    const bool nativeShadows = GetGraphicsCaps().hasNativeShadowMap;
    std::map<std::uint64_t, SubProgram*> variants;
    // Remembers the order in which combinations first appeared; the map sorts by key and would
    // lose it.
    std::vector<std::uint64_t> order;
    for (const auto& parsed : in.subPrograms)
    {
        // Packs both keyword words into one key: words 4 and 1 give 0x100000004. The cast must
        // come before the shift, as shifting a 32-bit value by 32 is undefined. The loop at the
        // end splits the key again.
        const std::uint64_t key = (std::uint64_t(parsed->keywords[1]) << 32) | parsed->keywords[0];
        auto found = variants.find(key);
        // A combination with a usable program is settled, and its later texts are not compiled.
        if (found != variants.end() && found->second->GetGpuProgram() && found->second->GetGpuProgram()->IsSupported())
            continue;
        // Texts that need native shadow maps are skipped where the device has none, as are those
        // whose type is not recognised for this renderer.
        if ((!nativeShadows && (key & nativeShadowBit) != 0) ||
            !DetectGpuProgramType(parsed->text.c_str(), ctx.rendererKind))
            continue;
        SubProgram* sub = BuildSubProgram(*parsed, ctx, pass);
        // The earlier attempt was unusable, so the new one takes its place, usable or not. The key
        // is already in the order list and must not be added again, or the variant would be added
        // to the program twice.
        if (found != variants.end())
        {
            delete found->second;
            found->second = sub;
        }
        else
        {
            variants.emplace(key, sub);
            order.push_back(key);
        }
    }
    Program* program = new Program(int(order.size()));
    for (std::uint64_t key : order)
        program->AddSubProgram(variants[key], std::uint32_t(key), std::uint32_t(key >> 32));
    return program;
}

// Builds a normal pass. The list belongs to the subshader and is shared by its passes, while the
// pass keeps a set of its own.
Pass* BuildPass(const ParserPass& in, std::vector<std::int32_t>& list, BuildContext& ctx)
{
    Pass* pass = new Pass(Pass::kNormal);
    BuildShaderState(pass->GetState(), in.state, list, pass);
    VertexChannelBindings& channels = pass->GetChannels();
    // Parsed slots are indexed by vertex input and hold the source channel, hence the swapped
    // order in Bind. Negative slots are unbound.
    for (int slot = 0; slot < ParserChannelBindings::kSlotCount; ++slot)
        if (in.state.channelBindings.slots[slot] >= 0)
            channels.Bind(VertexChannel(in.state.channelBindings.slots[slot]), VertexInputSlot(slot));
    channels.UpdateDefaultFlag();
    pass->GetTags() = in.state.tags;
    pass->SetName(in.state.name);
    for (int kind = 0; kind < kGpuProgramKindCount; ++kind)
    {
        if (!in.programs[kind])
            continue;
        Program* program = BuildProgram(*in.programs[kind], ctx, *pass);
        pass->AddProgramFlags(pass->GetState().SetProgram(kind, program));
        // Gives up the builder's own hold, so it has to come after SetProgram, and the pointer is
        // not used past this line.
        program->Release();
    }
    std::vector<TextureBinding>& stages = pass->GetStages();
    stages.resize(in.textureStages.size());
    for (std::size_t i = 0; i < stages.size(); ++i)
    {
        const ParserTextureStage& src = in.textureStages[i];
        TextureBinding& dst = stages[i];
        dst.texture = src.texture;
        RecordPropertyUse(list, pass, src.texture, 80);
        dst.matrix = src.matrix;
        RecordPropertyUse(list, pass, src.matrix, 64);
        dst.colorCombiner = src.colorCombiner;
        dst.alphaCombiner = src.alphaCombiner;
        // A constant colour follows the rule of ConvertColor: one 16-byte property, or up to four
        // of 4 bytes.
        if (src.hasConstantColor)
        {
            dst.constantColor = src.constantColor;
            dst.hasConstantColor = true;
            if (src.constantColor.property != -1)
                RecordPropertyUse(list, pass, src.constantColor.property, 16);
            else
                for (int c = 0; c < 4; ++c)
                    RecordPropertyUse(list, pass, src.constantColor[c].property, 4);
        }
    }
    return pass;
}

Pass* BuildGrabPass(const ParserGrabPass& in)
{
    Pass* pass = new Pass(Pass::kGrab);
    pass->SetName(in.name);
    pass->GetTags() = in.tags;
    // An unnamed grab leaves the pass's texture name at its initial value instead of interning an
    // empty one.
    if (!in.textureName.empty())
        pass->SetGrabTextureName(FastPropertyName::Intern(in.textureName));
    return pass;
}

// Builds the passes in source order. Returns null, dropping the whole subshader, when a UsePass
// adds nothing; BuildIntShader then leaves it out.
SubShader* BuildSubShader(const ParserSubShader& in, BuildContext& ctx)
{
    SubShader* sub = new SubShader();
    sub->passes.reserve(in.passes.size());
    for (const auto& base : in.passes)
    {
        if (base->kind == kParserPassGrab)
            sub->AddPass(BuildGrabPass(static_cast<const ParserGrabPass&>(*base)));
        else if (base->kind == kParserPassNormal)
            sub->AddPass(BuildPass(static_cast<const ParserPass&>(*base), sub->usedProperties, ctx));
        else
        {
            const std::string& name = static_cast<const ParserUsePass&>(*base).name;
            // The last slash separates shader and pass, since shader names may contain slashes:
            // "Effects/Glow/BASE" means pass "BASE" of "Effects/Glow". A name with no slash, or
            // with its sole slash in front, is an error.
            const std::size_t slash = name.rfind('/');
            const int before = sub->GetTotalPassCount();
            if (slash == std::string::npos || slash == 0)
                ctx.errors.AddError("UsePass: unable to separate shader/passname part in '" + name + "'", -1, false);
            else if (IntShader* other = ctx.lookup.Find(name.substr(0, slash)))
                if (other->GetSubShaderCount() > 0)
                    other->GetSubShader(0).AppendPassesNamed(name.substr(slash + 1), *sub);
            // Comparing counts catches every way to fail at once: a bad name, a shader not found
            // or without subshaders, and a pass name with no match. Passes built so far go with
            // the subshader.
            if (sub->GetTotalPassCount() == before)
            {
                delete sub;
                return nullptr;
            }
        }
    }
    sub->tags = in.tags;
    sub->lod = in.lod;
    return sub;
}

IntShader* BuildIntShader(const ParserShader& tree, BuildContext& ctx)
{
    IntShader* shader = new IntShader();
    // A shader naming itself gets an error and an empty fallback name, so ResolveFallback has
    // nothing to look up.
    if (!tree.fallbackName.empty() && tree.fallbackName == tree.name)
        ctx.errors.AddError("can't fallback to the same shader name '" + tree.fallbackName + "'", 0, true);
    else
        shader->fallbackName = tree.fallbackName;
    shader->customEditorName = tree.customEditorName;
    shader->dependencies = tree.dependencies;
    PropertySheet& defaults = *shader->defaultProperties;
    for (const ParserProperty& p : tree.properties)
    {
        const std::int32_t name = FastPropertyName::Intern(p.name);
        switch (p.kind)
        {
        case kParserPropColor:
            // A colour is stored as a vector like any other; registering its name as well is what
            // tells the two kinds apart.
            defaults.AddColorName(name);
            defaults.SetVector(name, p.values);
            break;
        case kParserPropVector: defaults.SetVector(name, p.values); break;
        case kParserPropFloat:
        // Ranges and floats both keep their default, the first value; a range's limits are not
        // stored here.
        case kParserPropRange: defaults.SetFloat(name, p.values[0]); break;
        case kParserPropTexture:
        {
            TexEnvDefaults texture;
            texture.matrixName = p.matrixName;
            texture.defaultTexture = p.defaultTexture;
            texture.dimension = p.dimension;
            texture.texGen = p.texGen;
            defaults.AddTexEnv(name, texture);
            break;
        }
        default: break;
        }
    }
    for (const auto& parsed : tree.subShaders)
        if (SubShader* sub = BuildSubShader(*parsed, ctx))
            shader->subShaders.push_back(sub);
    // The fallback comes first so that its clones also go through the support test and get their
    // channel masks.
    shader->ResolveFallback(tree.name, ctx.lookup);
    shader->ResolveDependencies(tree.name, ctx.lookup);
    return shader;
}
} // namespace

// Returns a new shader for the caller to delete, or null. If parseTreeOut is given, it receives
// the tree, even when building fails, and the caller must then destroy it; otherwise the tree is
// destroyed here.
IntShader* ParseShader(const char* text, std::size_t length, const ShaderLookup& lookup,
    ParserShader** parseTreeOut, ::ShaderErrors& errors, int rendererKind)
{
    errors.ClearNonPersistent();
    ParserShader* tree = ParseShaderSource(text, length, rendererKind, errors);
    if (parseTreeOut)
        *parseTreeOut = tree;
    if (tree == nullptr)
        return nullptr;
    IntShader* shader = nullptr;
    // A tree can exist although parsing reported errors. It is still handed out, but no shader is
    // built from it.
    if (!errors.HasErrors())
    {
        BuildContext ctx{ lookup, errors, rendererKind };
        shader = BuildIntShader(*tree, ctx);
        if (shader->subShaders.empty())
        {
            // A shader that turned its fallback off may end up with nothing to run without this
            // error, so a null result does not always come with one.
            if (!tree->fallbackOff)
                errors.AddError("No subshaders can run on this graphics card", -1, true);
            delete shader;
            shader = nullptr;
        }
    }
    // Comes last because the code above still reads the tree.
    if (parseTreeOut == nullptr)
        DestroyParserShader(tree);
    return shader;
}
} // namespace Tintcraft
