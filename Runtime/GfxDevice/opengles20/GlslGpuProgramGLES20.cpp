/*
 * Splits one shader text into a vertex and a fragment part, builds GL programs from them and sends
 * their uniforms and textures at draw time. The constructor builds program 0 and keeps both texts;
 * GetFogVariant later patches copies of them into programs 1 to 3 when a draw first asks for that
 * fog mode. Both routes run BuildVariant and then FillParameters, which needs a linked program and
 * fills the parameter table and value cache that ApplyGpuProgramES20 reads. Arrays indexed by fog
 * mode tie program, shaders, cache and fog locations together, and a shared context generation
 * decides whether GL names may still be deleted.
 */
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"

#include "External/tintcraft/Library/Program.h"
#include "Runtime/GfxDevice/GpuProgramKinds.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPropertyFetch.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/GpuProgramsGLES20.h"
#include "Runtime/Misc/GLSLESFogPatch.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
const char* const kFogColorUniform = "_orvel_FogColor";
const char* const kFogParamsUniform = "_orvel_FogParams";
const int kMaxUniformArraySize = 99;

// Reads the source back from GL, so the printed text is what the shader was really given,
// including the inserted precision line. A zero name prints nothing, which covers a fragment
// shader that was not created because the vertex stage failed first.
void PrintShaderSource(const char* title, GLuint shader)
{
    if (shader == 0)
        return;
    GLint length = 0;
    GLES_CALL(glGetShaderiv, shader, GL_SHADER_SOURCE_LENGTH, &length);
    // At least one byte is allocated so that &source[0] stays valid when GL reports length 0. The
    // reported length counts the terminator and written does not, so the resize below drops it.
    std::string source(std::size_t(std::max(length, 1)), '\0');
    GLsizei written = 0;
    GLES_CALL(glGetShaderSource, shader, GLsizei(source.size()), &written, &source[0]);
    source.resize(std::size_t(std::max(written, 0)));
    PrintConsole("%s", title);
    PrintConsoleLongText(source.c_str());
}

// Adds the parameters of one active uniform (all elements of an array) to the table.
void AddUniformParameters(GLuint program, const char* reportedName, GLint size, GLenum type,
    GpuProgramParameters& params, UsedPropertySet* usedProperties)
{
    // Two names are tracked from here on: base is the property the value is fetched by,
    // locationBase the spelling GL knows the uniform by.
    const char* builtin = LookupBuiltinUniformName(reportedName);
    std::string base = builtin ? builtin : reportedName;
    std::string locationBase = reportedName;
    bool endsWithIndex = false;
    const bool isArray = IsUniformArrayName(reportedName, int(std::strlen(reportedName)), size, &endsWithIndex);
    if (isArray && size > kMaxUniformArraySize)
    {
        ErrorString("GLSL: array sizes larger than 99 not supported");
        size = kMaxUniformArraySize;
    }
    if (isArray && endsWithIndex)
    {
        // Cuts the three characters of "[0]". An array reported as "_Foo[0]" with size 2 gives the
        // properties "_Foo0" and "_Foo1", looked up in GL as "_Foo[0]" and "_Foo[1]". A built-in
        // keeps its mapped property name as the base.
        locationBase.resize(locationBase.size() - 3);
        if (builtin == nullptr)
            base = locationBase;
    }
    const int elements = isArray ? std::max(size, 1) : 1;
    for (int i = 0; i < elements; ++i)
    {
        std::string name = base;
        GLint location = -1;
        if (isArray)
        {
            name += std::to_string(i);
            const std::string element = locationBase + "[" + std::to_string(i) + "]";
            // Each element is asked for by name, so nothing here assumes that array elements have
            // consecutive locations.
            location = GLES_CALL(glGetUniformLocation, program, element.c_str());
        }
        else
            location = GLES_CALL(glGetUniformLocation, program, reportedName);
        // Float vectors and matrices are finished here; false hands the type on to the sampler
        // cases below.
        if (AddValueUniform(params, location, name.c_str(), type, usedProperties))
            continue;
        switch (type)
        {
            case GL_SAMPLER_2D:
            case GL_SAMPLER_CUBE:
#ifdef GL_SAMPLER_2D_SHADOW_EXT
            case GL_SAMPLER_2D_SHADOW_EXT:
#endif
            {
                // Samplers take the texture units in the order the program reports them.
                const GLint unit = GLint(params.GetTextureParams().size());
                // Sets the sampler in the current program, so the caller must have made this
                // program current. The value is program state and lasts until the next link, so
                // drawing need not send it again.
                GLES_CALL(glUniform1i, location, unit);
                params.AddTextureParam(unit, -1, name.c_str(), type == GL_SAMPLER_CUBE ? 4 : 2, usedProperties);
                break;
            }
            // Other types get no table entry. All elements of an array share one type, so the
            // remaining ones can be skipped too.
            default: return;
        }
    }
}
} // namespace

// Walks the directives in text order, counting open conditionals from 1 for the block's own
// #ifdef. With "#ifdef VERTEX A #if X B #endif C #endif", the depth goes 1, 2, 1, 0, so the
// section runs up to the second #endif and keeps the inner block.
std::string ExtractGlslSection(const char* name, std::string& text)
{
    const std::string directive = std::string("#ifdef ") + name;
    const std::size_t start = text.find(directive);
    if (start == std::string::npos)
        return std::string();
    const std::size_t body = start + directive.size();
    std::size_t at = body;
    int depth = 1;
    for (;;)
    {
        const std::size_t endif = text.find("#endif", at);
        if (endif == std::string::npos)
            return std::string();
        // Searching for "#if" also finds #ifdef and #ifndef, but not "#endif". Whichever of the
        // two directives comes first is handled first.
        const std::size_t nested = text.find("#if", at);
        if (nested != std::string::npos && nested < endif)
        {
            ++depth;
            at = nested + 1;
            continue;
        }
        if (--depth == 0)
        {
            std::string section = text.substr(body, endif - body);
            // The character right after "#endif" (normally its line break) goes with it.
            const std::size_t rest = std::min(endif + 7, text.size());
            // The start of the remainder is capped at the text size because substr throws past the
            // end, which would happen when the closing #endif is the last thing in the text.
            text = text.substr(0, start) + text.substr(rest);
            return section;
        }
        at = endif + 1;
    }
}

// GLSL wants #version first and #extension before other code, so the precision line cannot simply
// go to the front. For "#extension X : enable" followed by "void main()", it lands between the two
// lines.
std::string InsertGlslPrecision(const std::string& fragmentText, bool highPrecision)
{
    // The first line that does not start with "#" (leading white space skipped).
    std::size_t at = 0;
    for (;;)
    {
        std::size_t lineStart = at;
        while (lineStart < fragmentText.size() && (fragmentText[lineStart] == ' ' || fragmentText[lineStart] == '\t' ||
                                                      fragmentText[lineStart] == '\r' || fragmentText[lineStart] == '\n'))
            ++lineStart;
        if (lineStart >= fragmentText.size() || fragmentText[lineStart] != '#')
            break;
        const std::size_t lineEnd = fragmentText.find('\n', lineStart);
        if (lineEnd == std::string::npos)
        {
            // The text ends in a directive without a line break. Everything goes before the
            // insertion point, and the line break added below keeps the precision statement off
            // the directive's line.
            at = fragmentText.size();
            break;
        }
        at = lineEnd + 1;
    }
    const char* precision = highPrecision ? "precision highp float;\n" : "precision mediump float;\n";
    std::string result = fragmentText.substr(0, at);
    if (!result.empty() && result.back() != '\n')
        result += '\n';
    return result + precision + fragmentText.substr(at);
}

namespace
{
// Shared by all programs and compared for equality with the number each one copied at
// construction.
std::uint32_t gContextGeneration = 0;
} // namespace

void GlslGpuProgramGLES20::StartNewContextGeneration()
{
    ++gContextGeneration;
}

// Keeps a reference to the sub-program, which must therefore outlive this object. Empty text
// leaves the object without a program and without the not-supported mark; missing GLSL support or
// a failed build sets the mark.
GlslGpuProgramGLES20::GlslGpuProgramGLES20(Tintcraft::SubProgram& subProgram, const std::string& text,
    UsedPropertySet* usedProperties)
    : m_SubProgram(subProgram), m_ContextGeneration(gContextGeneration)
{
    m_ProgramKind = kKindGLSLES;
    subProgram.SetParameterSetCount(kFogModeCount);
    if (text.empty())
        return;

    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.hasGLSL)
        m_Programs[0] = GLES_CALL(glCreateProgram);
    std::string common = text;
    // Each call cuts its block out of common, so after both calls common holds just the text
    // shared by the two stages. It goes in front of each section, so shared declarations come
    // before the code that uses them.
    const std::string vertexSection = ExtractGlslSection("VERTEX", common);
    const std::string fragmentSection = ExtractGlslSection("FRAGMENT", common);
    const std::string vertexText = common + vertexSection;
    const std::string fragmentText = common + fragmentSection;

    if (m_Programs[0] != 0 && BuildVariant(0, vertexText, fragmentText))
    {
        // The texts are stored after a successful build only. GetFogVariant takes an empty
        // m_SourceText as the sign that there is nothing to patch.
        m_VertexText = vertexText;
        m_SourceText = fragmentText;
        FillParameters(0, usedProperties);
        // Too many samplers mark the program as not supported, but the GL program and its table
        // are kept.
        if (std::int32_t(subProgram.GetParameters(0).GetTextureParams().size()) > caps.maxTexUnits)
            m_NotSupported = true;
        return;
    }
    if (m_Programs[0] != 0)
    {
        // Logs and sources must be printed before DeleteVariant, which deletes the objects and
        // zeroes their names.
        PrintGLInfoLog(m_Programs[0], kGLInfoLogProgram, nullptr);
        PrintShaderSource("Vertex Shader:\n", m_VertexShaders[0]);
        PrintShaderSource("Fragment Shader:\n", m_FragmentShaders[0]);
        DeleteVariant(0);
    }
    m_NotSupported = true;
}

// Device bookkeeping is touched only when the current device is the ES 2.0 one; there may be no
// device at all by now. The program must be forgotten before DeleteVariant, which clears the name
// that is passed on.
GlslGpuProgramGLES20::~GlslGpuProgramGLES20()
{
    GfxDevice* device = GetGfxDevice();
    GfxDeviceGLES20* gles = device && device->GetRenderer() == kGfxRendererOpenGLES20 ? static_cast<GfxDeviceGLES20*>(device) : nullptr;
    // A shader destroyed while its program is still bound must not be drawn with afterwards.
    if (gles && gles->GetState().boundProgram == this)
        gles->GetState().boundProgram = nullptr;
    for (int mode = 0; mode < kFogModeCount; ++mode)
    {
        // Forget the program in the device's shadow so a new one with the same name is made current.
        if (gles && m_Programs[mode] != 0 && m_ContextGeneration == gContextGeneration)
            gles->ForgetProgramGLES20(m_Programs[mode]);
        DeleteVariant(mode);
    }
}

// Releases the GL objects of one fog mode and zeroes their names, so a second call does nothing.
// Names from an earlier context generation are dropped without a GL call. It also serves
// half-built variants, since zero names are skipped.
void GlslGpuProgramGLES20::DeleteVariant(int mode)
{
    if (m_ContextGeneration != gContextGeneration)
    {
        m_VertexShaders[mode] = m_FragmentShaders[mode] = 0;
        m_Programs[mode] = 0;
        return;
    }
    if (m_VertexShaders[mode] != 0)
        GLES_CALL(glDeleteShader, m_VertexShaders[mode]);
    if (m_FragmentShaders[mode] != 0)
        GLES_CALL(glDeleteShader, m_FragmentShaders[mode]);
    if (m_Programs[mode] != 0)
        GLES_CALL(glDeleteProgram, m_Programs[mode]);
    m_VertexShaders[mode] = m_FragmentShaders[mode] = 0;
    m_Programs[mode] = 0;
}

// Expects m_Programs[mode] to be created already. A false return leaves shaders and program in the
// member arrays, so the caller can still print them and must then call DeleteVariant.
bool GlslGpuProgramGLES20::BuildVariant(int mode, const std::string& vertexText, const std::string& fragmentText)
{
    const GLuint program = m_Programs[mode];
    const GLuint vertexShader = GLES_CALL(glCreateShader, GL_VERTEX_SHADER);
    // Stored before compiling, so that an early return does not lose the name.
    m_VertexShaders[mode] = vertexShader;
    if (mode == 0)
        BindStandardAttributes(vertexText, &m_SubProgram.GetChannels(), program);
    else
    {
        // The variant takes the attribute locations of the program as written.
        GLint count = 0;
        // Vertex channels were recorded in the sub-program once, for program 0, and are reused for
        // the variants, so both must agree on locations. Bindings take effect at link time and
        // therefore have to be made before glLinkProgram below.
        GLES_CALL(glGetProgramiv, m_Programs[0], GL_ACTIVE_ATTRIBUTES, &count);
        for (GLint i = 0; i < count; ++i)
        {
            char name[256];
            GLsizei length = 0;
            GLint size = 0;
            GLenum type = 0;
            GLES_CALL(glGetActiveAttrib, m_Programs[0], GLuint(i), sizeof(name), &length, &size, &type, name);
            const GLint location = GLES_CALL(glGetAttribLocation, m_Programs[0], name);
            // A name without a generic location reports -1, which would turn into a huge index as
            // GLuint.
            if (location >= 0)
                GLES_CALL(glBindAttribLocation, program, GLuint(location), name);
        }
    }
    if (!CompileShader(vertexShader, vertexText.c_str()))
    {
        PrintConsole("GLES20: failed to compile vertex shader:\n%s\n", vertexText.c_str());
        return false;
    }

    const GLuint fragmentShader = GLES_CALL(glCreateShader, GL_FRAGMENT_SHADER);
    m_FragmentShaders[mode] = fragmentShader;
    const std::string fragmentWithPrecision = InsertGlslPrecision(fragmentText, GetGraphicsCaps().isAdreno);
    if (!CompileShader(fragmentShader, fragmentWithPrecision.c_str()))
    {
        PrintConsole("GLES20: failed to compile fragment shader:\n%s\n", fragmentWithPrecision.c_str());
        return false;
    }

    GLES_CALL(glAttachShader, program, vertexShader);
    GLES_CALL(glAttachShader, program, fragmentShader);
    GLES_CALL(glLinkProgram, program);
    GLint linked = GL_FALSE;
    GLES_CALL(glGetProgramiv, program, GL_LINK_STATUS, &linked);
    return linked == GL_TRUE;
}

// Must run after a successful link, because uniforms and their locations exist only from then on.
// The program is made current for the sampler units that AddUniformParameters sets.
void GlslGpuProgramGLES20::FillParameters(int mode, UsedPropertySet* usedProperties)
{
    const GLuint program = m_Programs[mode];
    GpuProgramParameters& params = m_SubProgram.GetParameters(mode);
    // Programs may be made while drawing: put the current program back afterwards.
    GLint previous = 0;
    GLES_CALL(glGetIntegerv, GL_CURRENT_PROGRAM, &previous);
    GLES_CALL(glUseProgram, program);
    ForEachActiveUniform(program, [&](const char* name, GLint size, GLenum type) {
        // The fog uniforms get their values from the device's fog state and not from a property,
        // so they stay out of the table and their locations are kept separately below.
        if (std::strcmp(name, kFogParamsUniform) == 0 || std::strcmp(name, kFogColorUniform) == 0 ||
            std::strncmp(name, "gl_", 3) == 0)
            return;
        AddUniformParameters(program, name, size, type, params, usedProperties);
    });
    GLES_CALL(glUseProgram, GLuint(previous));

    // The cache needs a slot up to the highest location sent through SetVector. With vector
    // parameters up to 5 and fog uniforms at 6 and 7, maxLocation is 7.
    std::int32_t maxLocation = params.GetMaxSingleVectorLocation();
    maxLocation = std::max(maxLocation, params.GetBuiltinParams().mat[kShaderInstanceObjectScale].location);
    if (mode > 0)
    {
        m_FogParamsLocations[mode] = GLES_CALL(glGetUniformLocation, program, kFogParamsUniform);
        m_FogColorLocations[mode] = GLES_CALL(glGetUniformLocation, program, kFogColorUniform);
        maxLocation = std::max({ maxLocation, m_FogParamsLocations[mode], m_FogColorLocations[mode] });
    }
    m_ValueCaches[mode].Resize(maxLocation);
}

// Builds a variant at most once: an existing program is returned directly, and a failed patch,
// compile or link sets m_VariantFailed. Modes outside 1 to 3 give 0.
int GlslGpuProgramGLES20::GetFogVariant(int fogMode)
{
    if (fogMode <= 0 || fogMode >= kFogModeCount)
        return 0;
    if (m_VariantFailed[fogMode] || m_SourceText.empty())
        return 0;
    if (m_Programs[fogMode] != 0)
        return fogMode;

    // Patching works on copies, so the kept texts stay as written for the other fog modes.
    std::string vertexText = m_VertexText;
    std::string fragmentText = m_SourceText;
    const bool perVertexColor = VaryingsFit(vertexText, GetGraphicsCaps().maxVaryingVectors);
    if (!PatchGLSLForFog(vertexText, fragmentText, fogMode, perVertexColor))
    {
        m_VariantFailed[fogMode] = true;
        return 0;
    }
    // Created first because BuildVariant reads the program name from m_Programs.
    m_Programs[fogMode] = GLES_CALL(glCreateProgram);
    if (!BuildVariant(fogMode, vertexText, fragmentText))
    {
        DeleteVariant(fogMode);
        m_VariantFailed[fogMode] = true;
        return 0;
    }
    FillParameters(fogMode, nullptr);
    return fogMode;
}

// The program has to be made current before any uniform is sent, since the glUniform calls act on
// the current program. The returned mode is also the index of the table and cache that were used.
int GlslGpuProgramGLES20::ApplyGpuProgramES20(const Tintcraft::PropertySheet* properties)
{
    if (m_Programs[0] == 0)
        return 0;
    GfxDeviceGLES20& device = static_cast<GfxDeviceGLES20&>(*GetGfxDevice());
    const GfxFogParams& fog = device.GetFogParams();
    // A negative fog mode is turned into 0 here, which selects the program as written.
    const int mode = GetFogVariant(fog.mode > kFogDisabled ? fog.mode : 0);
    device.UseProgramGLES20(m_Programs[mode]);

    const BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    UniformValueCache& cache = m_ValueCaches[mode];
    GpuProgramParameters& params = m_SubProgram.GetParameters(mode);
    for (const GpuProgramParameters::ValueParameter& p : params.GetValueParams())
    {
        if (p.rowCount == 1 && p.arraySize == 1)
        {
            float value[4];
            if (p.colCount == 1)
            {
                value[1] = value[2] = value[3] = 0.0f;
                FetchFloatProperty(builtins, properties, p.name, value);
            }
            else
                FetchVectorProperty(builtins, properties, p.name, value);
            // Vectors pass through the cache and reach GL only when changed; the matrices below
            // are sent on each call.
            cache.SetVector(p.index, value, p.colCount);
            continue;
        }
        float matrix[16];
        FetchMatrixProperty(builtins, properties, p.name, matrix);
        if (p.rowCount == 3 && p.colCount == 3)
        {
            // Picks the first three values of each of the first three groups of four, skipping
            // indices 3, 7 and 11. ES 2.0 accepts only GL_FALSE for transpose, so the values must
            // already be in column order.
            const float m3[9] = { matrix[0], matrix[1], matrix[2], matrix[4], matrix[5], matrix[6], matrix[8],
                matrix[9], matrix[10] };
            GLES_CALL(glUniformMatrix3fv, p.index, 1, GL_FALSE, m3);
        }
        else
            GLES_CALL(glUniformMatrix4fv, p.index, 1, GL_FALSE, matrix);
    }

    const std::vector<GpuProgramParameters::TextureParameter>& textures = params.GetTextureParams();
    for (std::size_t i = 0; i < textures.size(); ++i)
    {
        TextureStageRecord record;
        // The entry index equals the texture unit, because the unit was taken from the table size
        // when the sampler was added. When the fetch fails, the unit's binding is left as it was.
        if (FetchTextureStage(properties, textures[i].name, textures[i].dimension, record))
            device.SetTexture(kGpuProgramFragment, std::int32_t(i), textures[i].samplerIndex, record.textureID,
                std::int32_t(record.flags & 0xF), record.mipBias);
    }

    if (mode > 0)
    {
        // A location of -1 means the linked program does not use that uniform.
        if (m_FogColorLocations[mode] >= 0)
            cache.SetVector(m_FogColorLocations[mode], fog.color.GetPtr(), 4);
        if (m_FogParamsLocations[mode] >= 0)
        {
            float z = 0.0f, w = 0.0f;
            const float range = fog.end - fog.start;
            // For linear fog, z * d + w falls from 1 at the start to 0 at the end. Start 10 and
            // end 60 give a range of 50, z = -0.02 and w = 1.2. A range near zero keeps both at 0
            // and avoids the division.
            if (fog.mode == kFogLinear && std::fabs(range) > 0.0001f)
            {
                z = -1.0f / range;
                w = fog.end / range;
            }
            // The density terms are sent under every fog mode: density 0.01 gives about 0.01201
            // and 0.01443.
            const float values[4] = { fog.density * 1.2011224f, fog.density * 1.4426950f, z, w };
            cache.SetVector(m_FogParamsLocations[mode], values, 4);
        }
    }
    return mode;
}

// The device's compile step lives with the program class: the draw preparation that uses the
// class keeps this file in every program that has the device.
GpuProgram* CreateGpuProgram(Tintcraft::SubProgram& subProgram, const std::string& source,
    ::ShaderErrors& outErrors, UsedPropertySet* outUsedProperties)
{
    const GfxDevice* device = GetGfxDevice();
    const int renderer = device ? device->GetRenderer() : -1;
    if (source.empty())
    {
        outErrors.AddError("Empty program string", -1, false);
        return nullptr;
    }
    switch (GetGpuProgramTextKind(source.c_str()))
    {
        case kGpuProgramTextGLES:
            if (renderer != kGfxRendererOpenGLES20 && renderer != 10)
                return nullptr;
            // Drops the six characters of the "!!GLES" tag. The object is returned even when its
            // build failed; the not-supported mark tells the two cases apart. The caller owns it.
            return new GlslGpuProgramGLES20(subProgram, source.substr(6), outUsedProperties);
        case kGpuProgramTextATIfs:
            PrintConsole("@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
            return nullptr;
        case kGpuProgramTextError:
            PrintConsole("Shader had programs with errors, disabling subshader\n");
            return nullptr;
        case kGpuProgramTextUnrecognized:
            // Quotes at most the first ten characters, so a long program does not flood the
            // message.
            outErrors.AddError("Unrecognized program string: " + source.substr(0, 10) + " ...", -1, false);
            return nullptr;
        default:
            return nullptr;
    }
}
