#pragma once
// GLSL ES programs of shaders on the ES 2.0 device.
//
// One "!!GLES" text holds both stages: the vertex part inside "#ifdef VERTEX" ... "#endif", the
// fragment part inside "#ifdef FRAGMENT" ... "#endif" (either may hold conditional blocks of its
// own), and text common to both around them. The program splits the text, binds the standard
// vertex attributes to their fixed locations (recording in the sub-program which vertex channel
// feeds which input), compiles, links and lists its uniforms and samplers in the sub-program's
// parameter table, each bound to a shader property name.
//
// Fog is added on demand: the first draw under a fog mode builds a second program from the same
// texts patched to apply that fog (one per mode, kept until the program dies). A variant that
// fails is never tried again; the program as written draws instead.
//
// Main (rendering) thread only, like the device.

#include "Runtime/GfxDevice/GLDispatch.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles20/GlslUtilsGLES20.h"

#include <string>

class UsedPropertySet;
namespace Tintcraft
{
class PropertySheet;
class SubProgram;
} // namespace Tintcraft

// The text of the named "#ifdef <name>" block (without the directive and its "#endif"), cut out
// of text; empty, with text left whole, when there is no such block or it is not closed.
std::string ExtractGlslSection(const char* name, std::string& text);
// The fragment text with the default float precision declared after its leading directives.
std::string InsertGlslPrecision(const std::string& fragmentText, bool highPrecision);

class GlslGpuProgramGLES20 : public GpuProgramGL
{
public:
    static const int kFogModeCount = 4;

    // text: the program text without its "!!GLES" tag. Switches the sub-program to one parameter
    // table per fog mode and builds the program as written (fog mode 0).
    GlslGpuProgramGLES20(Tintcraft::SubProgram& subProgram, const std::string& text, UsedPropertySet* usedProperties);
    ~GlslGpuProgramGLES20() override;

    // The ES 2.0 device makes its programs current itself (ApplyGpuProgramES20).
    void ApplyProgram(Tintcraft::SubProgram&) override {}

    // Index of the program to draw with under the fog mode: the fog variant when it exists or
    // could be built now, else 0.
    int GetFogVariant(int fogMode);
    // Makes the variant for the device's fog mode current and sends the sheet's values, the
    // texture bindings and the fog uniforms. The variant index (0 when no program exists).
    int ApplyGpuProgramES20(const Tintcraft::PropertySheet* properties);

    Tintcraft::SubProgram& GetSubProgram() const { return m_SubProgram; }
    UniformValueCache& GetValueCache(int fogMode) { return m_ValueCaches[ClampFog(fogMode)]; }
    const std::string& GetVertexText() const { return m_VertexText; }
    const std::string& GetFragmentText() const { return m_SourceText; }
    bool HasFogVariantFailed(int fogMode) const { return m_VariantFailed[ClampFog(fogMode)]; }

    // After a lost context every program made before holds names of the dead context: deleting
    // them in the new one could delete objects that reuse the same numbers. Programs remember the
    // context generation they were made in and only delete GL objects of the current one.
    static void StartNewContextGeneration();

private:
    static int ClampFog(int fogMode) { return fogMode >= 0 && fogMode < kFogModeCount ? fogMode : 0; }
    bool BuildVariant(int mode, const std::string& vertexText, const std::string& fragmentText);
    void FillParameters(int mode, UsedPropertySet* usedProperties);
    void DeleteVariant(int mode);

    Tintcraft::SubProgram& m_SubProgram;
    std::string m_VertexText; // m_SourceText keeps the fragment text
    UniformValueCache m_ValueCaches[kFogModeCount];
    GLuint m_VertexShaders[kFogModeCount] = {};
    GLuint m_FragmentShaders[kFogModeCount] = {};
    GLint m_FogColorLocations[kFogModeCount] = { -1, -1, -1, -1 };
    GLint m_FogParamsLocations[kFogModeCount] = { -1, -1, -1, -1 };
    bool m_VariantFailed[kFogModeCount] = {};
    std::uint32_t m_ContextGeneration;
};
