#pragma once
// A pass's shader state resolves its values against a property sheet; the device's state setters
// reach the resolution through these entry points.

struct Vector4f;
struct ParserFloatValue;
struct ParserColorValue;
namespace Tintcraft { class PropertySheet; }

// The literal, or the property's float value from the sheet (built-in names from the device).
float ResolveFloatProperty(const ParserFloatValue& value, const Tintcraft::PropertySheet* properties);
// The four components of a colour value, literal or from the sheet.
void ResolveVectorProperty(Vector4f& out, const ParserColorValue& value, const Tintcraft::PropertySheet* properties);

#include "External/tintcraft/Library/ShaderParserInterm.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GpuProgramKinds.h"

#include <cstdint>

class VertexChannelBindings;

namespace Tintcraft
{
class Program;

// The fixed render state written in a normal pass and the pass's programs by kind. Values are
// literals or material properties, resolved against the property sheet at every Apply.
class ShaderState
{
public:
    ShaderState();
    ~ShaderState();
    ShaderState(const ShaderState&) = delete;
    ShaderState& operator=(const ShaderState&) = delete;

    // Stores a supported program in slot kind, taking a reference, and returns its requirement
    // flags; an unsupported program marks the state unsupported and is not stored. Null: 0.
    std::uint32_t SetProgram(int kind, Program* program);
    void ReleasePrograms();
    bool IsSupported() const;
    // Sends the state to the current device; the channel bindings of the selected vertex
    // variant, or null.
    const VertexChannelBindings* Apply(const PropertySheet* properties) const;
    bool UsesShadowKeywords() const;
    Program* GetProgram(int kind) const { return kind >= 0 && kind < kGpuProgramKindCount ? programs[kind] : nullptr; }

    const DeviceBlendState* blendState = nullptr;
    const DeviceDepthState* depthState = nullptr;
    const DeviceRasterState* rasterState = nullptr;
    const DeviceStencilState* stencilState = nullptr;
    ParserFloatValue alphaReference;
    ParserFloatValue shininess;
    bool lighting = false;
    ParserColorValue color, diffuse, ambient, specular, emission;
    bool separateSpecular = false;
    ParserFloatValue stencilReference;
    ParserFloatValue fogStart = ParserFloatValue(0, -1);
    ParserFloatValue fogEnd = ParserFloatValue(1, -1);
    ParserFloatValue fogDensity = ParserFloatValue(1, -1);
    ParserColorValue fogColor;
    std::int32_t fogMode = 0;
    std::int32_t colorMaterial = 0;
    bool usesVertexColor = false;
    Program* programs[kGpuProgramKindCount] = {};
    bool programUnsupported = false;
};

// The scene's fog mode that passes with fog mode -1 follow (0 at start).
std::int32_t GetSceneFogMode();
void SetSceneFogMode(std::int32_t mode);
// Whether passes may set their stencil state (the light pre-pass geometry phase clears it).
bool GetPassStencilAllowed();
void SetPassStencilAllowed(bool allowed);
} // namespace Tintcraft
