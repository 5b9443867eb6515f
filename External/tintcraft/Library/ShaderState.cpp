/*
 * Keeps a pass's render state and programs, judges whether the hardware can run them, and sends
 * everything to the graphics device. SetProgram fills the slots, IsSupported compares blend state
 * and programs with the device's capabilities, and Apply resolves fog, selects a variant per
 * program and then sets the remaining state. Two file-level values, the scene fog mode and the
 * stencil permission, affect every ShaderState at its next Apply. A static initializer registers
 * the resolve functions in the device's service table, so literals and properties are read by the
 * same rules on both sides.
 */
#include "External/tintcraft/Library/ShaderState.h"

#include "External/tintcraft/Library/Program.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/PropertySheet.h"

#include <cmath>
#include "Runtime/GfxDevice/GfxDeviceUpperServices.h"

namespace Tintcraft
{
namespace
{
std::int32_t s_SceneFogMode = 0;
bool s_PassStencilAllowed = true;

// True when a colour factor multiplies a colour by itself, such as source times kBlendSrcColor or
// destination times kBlendDstColor.
bool NeedsBlendSquare(const GfxBlendState& b)
{
    return b.srcBlend == kBlendSrcColor || b.srcBlend == kBlendOneMinusSrcColor || b.dstBlend == kBlendDstColor ||
        b.dstBlend == kBlendOneMinusDstColor;
}
} // namespace

std::int32_t GetSceneFogMode() { return s_SceneFogMode; }
void SetSceneFogMode(std::int32_t mode) { s_SceneFogMode = mode; }
bool GetPassStencilAllowed() { return s_PassStencilAllowed; }
void SetPassStencilAllowed(bool allowed) { s_PassStencilAllowed = allowed; }

ShaderState::ShaderState()
{
    const ParserVectorValue opaqueBlack(0, 0, 0, 1);
    // The cast assigns just the vector part and leaves propertyName empty. Without this loop alpha
    // would start at 0 instead of 1.
    for (ParserColorValue* c : { &color, &diffuse, &ambient, &specular, &emission })
        static_cast<ParserVectorValue&>(*c) = opaqueBlack;
    static_cast<ParserVectorValue&>(fogColor) = ParserVectorValue(0, 0, 0, 0);
}

ShaderState::~ShaderState()
{
    ReleasePrograms();
}

std::uint32_t ShaderState::SetProgram(int kind, Program* program)
{
    if (program == nullptr || kind < 0 || kind >= kGpuProgramKindCount)
        return 0;
    if (!program->IsSupported())
    {
        // The slot keeps its earlier program. Neither ReleasePrograms nor a later successful call
        // clears this flag.
        programUnsupported = true;
        return 0;
    }
    // The new reference is taken before the old one is dropped: setting the same program again at
    // count 1 goes 1, 2, 1 and never reaches 0.
    program->AddRef();
    if (programs[kind])
        programs[kind]->Release();
    programs[kind] = program;
    return program->GetRequirementFlags();
}

void ShaderState::ReleasePrograms()
{
    for (Program*& p : programs)
    {
        if (p)
            p->Release();
        // Nulling the slot through the reference lets the destructor run this again without a
        // double release.
        p = nullptr;
    }
}

bool ShaderState::IsSupported() const
{
    if (programUnsupported)
        return false;
    if (blendState == nullptr)
        return true;
    const GfxBlendState& b = blendState->sourceState;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (NeedsBlendSquare(b) && !caps.hasBlendSquare)
        return false;
    // Separate alpha support matters only if the alpha half differs: One/Zero for both with equal
    // operations passes, One/One for alpha alone does not.
    if (!caps.hasSeparateAlphaBlend &&
        (b.srcBlendAlpha != b.srcBlend || b.dstBlendAlpha != b.dstBlend || b.blendOpAlpha != b.blendOp))
        return false;
    for (std::int32_t op : { b.blendOp, b.blendOpAlpha })
    {
        if ((op == kBlendOpSub || op == kBlendOpRevSub) && !caps.hasBlendSub)
            return false;
        if ((op == kBlendOpMin || op == kBlendOpMax) && !caps.hasBlendMinMax)
            return false;
    }
    return true;
}

bool ShaderState::UsesShadowKeywords() const
{
    for (Program* p : programs)
        if (p && p->UsesShadowKeywords())
            return true;
    return false;
}

const VertexChannelBindings* ShaderState::Apply(const PropertySheet* properties) const
{
    GfxDevice& device = *GetGfxDevice();
    // With scene mode 2, a pass mode of -1 gives 2, while 0 still turns fog off.
    const std::int32_t mode = fogMode == -1 ? s_SceneFogMode : fogMode;
    if (mode != 0)
        device.EnableFogFromProperties(mode, fogStart, fogEnd, fogDensity, fogColor, properties);
    else
        device.DisableFog();

    // Kinds without a program or variant stay null, so BindPrograms gets an entry for every kind.
    GpuProgram* selected[kGpuProgramKindCount] = {};
    SubProgram* vertexVariant = nullptr;
    for (int kind = 0; kind < kGpuProgramKindCount; ++kind)
    {
        SubProgram* variant = programs[kind] ? programs[kind]->SelectVariant() : nullptr;
        selected[kind] = variant ? variant->GetGpuProgram() : nullptr;
        if (kind == kGpuProgramVertex)
            vertexVariant = variant;
    }
    device.BindPrograms(selected, properties);
    device.SetFixedFunctionLighting(lighting, separateSpecular, colorMaterial);
    if (lighting || programs[kGpuProgramVertex])
        device.SetMaterialFromProperties(ambient, diffuse, specular, emission, shininess, properties);
    device.SetColorFromProperty(color, properties);
    device.SetBlendStateFromProperty(blendState, alphaReference, properties);
    device.SetDepthState(depthState);
    device.SetRasterState(rasterState);
    // When stencil is not allowed, the device keeps its current stencil state. The reference is
    // cut toward zero, so 2.9 becomes 2.
    if (s_PassStencilAllowed)
        device.SetStencilState(stencilState, std::int32_t(std::trunc(ResolveFloatProperty(stencilReference, properties))));
    return vertexVariant ? &vertexVariant->GetChannels() : nullptr;
}
} // namespace Tintcraft

float ResolveFloatProperty(const ParserFloatValue& value, const Tintcraft::PropertySheet* properties)
{
    if (value.property == -1)
        return value.val;
    float result = 0.0f;
    Tintcraft::PropertySheet::GetFloatValue(properties, value.property, &result);
    return result;
}

void ResolveVectorProperty(Vector4f& out, const ParserColorValue& value,
    const Tintcraft::PropertySheet* properties)
{
    // Without a whole-vector property each component resolves alone, so x may be a literal while y
    // reads a float property. Otherwise the components are ignored.
    if (value.property == -1)
    {
        out = Vector4f(ResolveFloatProperty(value.x, properties), ResolveFloatProperty(value.y, properties),
            ResolveFloatProperty(value.z, properties), ResolveFloatProperty(value.w, properties));
        return;
    }
    float v[4];
    Tintcraft::PropertySheet::GetVectorValue(properties, value.property, v);
    out = Vector4f(v[0], v[1], v[2], v[3]);
}

namespace
{
    // The device's fixed-function state setters resolve the shader state's values.
    const bool gShaderStateGfxDeviceServicesFilled = [] {
        GfxDeviceUpperServices& services = GetGfxDeviceUpperServices();
        services.resolveFloatProperty = &ResolveFloatProperty;
        services.resolveVectorProperty = &ResolveVectorProperty;
        services.resolveConstantColor = [](Vector4f& out, const ParserVectorValue& value,
                                            const Tintcraft::PropertySheet* properties) {
            // A temporary is needed because ResolveVectorProperty takes the derived type; it reads
            // only the vector part copied here.
            ParserColorValue color;
            static_cast<ParserVectorValue&>(color) = value;
            ResolveVectorProperty(out, color, properties);
        };
        return true;
    }();
}
