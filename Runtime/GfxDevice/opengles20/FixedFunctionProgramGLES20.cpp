/*
 * Builds GLSL programs that stand in for fixed-function state and feeds them their uniforms. The
 * cache makes a program on the first request for a state, from two generated shaders that the
 * cache owns; a program object owns only its GL program. A build that fails is kept with GL name
 * 0, so GetFixedFunctionProgram still returns an object and ApplyFixedFunctionProgramUniforms sets
 * no values for it. Building needs a current GL context.
 */
#include "Runtime/GfxDevice/opengles20/FixedFunctionProgramGLES20.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPropertyFetch.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/ShaderGeneratorGLES20.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
GLuint CompileGeneratedShader(GLenum type, const std::string& text)
{
    const GLuint shader = GLES_CALL(glCreateShader, type);
    // A failed compile is reported by CompileShader; the shader is kept all the same so that the
    // key is not compiled again.
    CompileShader(shader, text.c_str());
    return shader;
}

// Only helps word the error message; name 0 counts as not compiled.
bool IsShaderCompiled(GLuint shader)
{
    GLint status = GL_FALSE;
    if (shader != 0)
        GLES_CALL(glGetShaderiv, shader, GL_COMPILE_STATUS, &status);
    return status == GL_TRUE;
}
} // namespace

// ------------------------------------------------------------------------------------------------
// FixedFunctionProgramGLES20

FixedFunctionProgramGLES20::FixedFunctionProgramGLES20(GLuint vertexShader, GLuint fragmentShader)
    : m_Program(0), m_VertexShader(vertexShader), m_FragmentShader(fragmentShader)
{
    BuiltinShaderParamNames::Init();
    m_Program = GLES_CALL(glCreateProgram);
    // Bound locations take effect at link time, so this comes before glLinkProgram. Attributes
    // whose location is outside the device's range are skipped, which leaves their placing to the
    // linker.
    const std::int32_t maxAttributes = GetGraphicsCaps().maxVertexAttribs;
    for (const StandardVertexAttribute& attribute : kStandardVertexAttributes)
    {
        if (attribute.location >= 0 && attribute.location < maxAttributes)
            GLES_CALL(glBindAttribLocation, m_Program, GLuint(attribute.location), attribute.name);
    }
    GLES_CALL(glAttachShader, m_Program, vertexShader);
    GLES_CALL(glAttachShader, m_Program, fragmentShader);
    GLES_CALL(glLinkProgram, m_Program);
    GLint linked = GL_FALSE;
    GLES_CALL(glGetProgramiv, m_Program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        PrintGLInfoLog(m_Program, kGLInfoLogProgram, nullptr);
        GLES_CALL(glDeleteProgram, m_Program);
        m_Program = 0;
        return;
    }

    // Programs are made while drawing: put the current program back afterwards.
    GLint previous = 0;
    GLES_CALL(glGetIntegerv, GL_CURRENT_PROGRAM, &previous);
    // glUniform1i writes to the current program, so this one must be current while the samplers
    // are set: u_sampler3 reads texture unit 3. A location of -1 means the program does not use
    // that sampler.
    GLES_CALL(glUseProgram, m_Program);
    for (int unit = 0; unit < 8; ++unit)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "u_sampler%d", unit);
        const GLint location = GLES_CALL(glGetUniformLocation, m_Program, name);
        if (location >= 0)
            GLES_CALL(glUniform1i, location, unit);
    }

    std::int32_t maxLocation = -1;
    ForEachActiveUniform(m_Program, [&](const char* name, GLint, GLenum type) {
        const GLint location = GLES_CALL(glGetUniformLocation, m_Program, name);
        const char* builtin = LookupBuiltinUniformName(name);
        AddValueUniform(m_Params, location, builtin ? builtin : name, type, nullptr);
    });
    maxLocation = m_Params.GetMaxSingleVectorLocation();
    const BuiltinParamIndices::MatrixParamData& scale = m_Params.GetBuiltinParams().mat[kShaderInstanceObjectScale];
    // The larger location sizes the cache: a highest vector location of 7 and an object scale at 9
    // give Resize(9).
    maxLocation = std::max(maxLocation, scale.location);
    m_ValueCache.Resize(maxLocation);
    GLES_CALL(glUseProgram, GLuint(previous));
}

FixedFunctionProgramGLES20::~FixedFunctionProgramGLES20()
{
    if (m_Program != 0)
        GLES_CALL(glDeleteProgram, m_Program);
}

// ------------------------------------------------------------------------------------------------
// FixedFunctionProgramCache

FixedFunctionProgramCache::~FixedFunctionProgramCache()
{
    Clear(true);
}

// The cache keeps owning the returned program, so the pointer is valid only until Clear. Shaders
// are looked up apart from programs, so one already stored under a matching key is reused for a
// new program.
FixedFunctionProgramGLES20* FixedFunctionProgramCache::GetFixedFunctionProgram(const FixedFunctionState& state)
{
    auto found = m_Programs.find(state);
    if (found != m_Programs.end())
        return found->second;

    auto vertex = m_VertexShaders.find(state);
    if (vertex == m_VertexShaders.end())
    {
        const GLuint shader = CompileGeneratedShader(GL_VERTEX_SHADER, GenerateFixedFunctionVertexShader(state));
        vertex = m_VertexShaders.emplace(state, shader).first;
    }
    auto fragment = m_FragmentShaders.find(state);
    if (fragment == m_FragmentShaders.end())
    {
        const GLuint shader = CompileGeneratedShader(GL_FRAGMENT_SHADER, GenerateFixedFunctionFragmentShader(state));
        fragment = m_FragmentShaders.emplace(state, shader).first;
    }

    FixedFunctionProgramGLES20* program = ORVEL_NEW(FixedFunctionProgramGLES20, kMemShader)(vertex->second, fragment->second);
    m_Programs.emplace(state, program);
    if (program->GetGLProgram() == 0)
    {
        // Once per key: the entry stays, so the key is never built again.
        std::string message = "Fixed-function program could not be built (";
        // When both shaders compiled, neither phrase is added, which tells that linking failed.
        message += IsShaderCompiled(vertex->second) ? "" : "vertex shader failed to compile; ";
        message += IsShaderCompiled(fragment->second) ? "" : "fragment shader failed to compile; ";
        message += "it draws nothing)\nVertex shader:\n";
        message += GenerateFixedFunctionVertexShader(state);
        message += "Fragment shader:\n";
        message += GenerateFixedFunctionFragmentShader(state);
        ErrorString(message.c_str());
    }
    return program;
}

// Pass false when the context is gone: the names are then dropped without GL calls. The program's
// destructor deletes a nonzero name, so ForgetGLProgram has to come first. With true, programs go
// before their shaders, because GL keeps a deleted shader alive while it is attached to a program.
void FixedFunctionProgramCache::Clear(bool deleteGLObjects)
{
    for (auto& entry : m_Programs)
    {
        if (!deleteGLObjects)
            entry.second->ForgetGLProgram();
        ORVEL_DELETE(entry.second, kMemShader);
    }
    m_Programs.clear();
    if (deleteGLObjects)
    {
        for (auto& entry : m_VertexShaders)
            GLES_CALL(glDeleteShader, entry.second);
        for (auto& entry : m_FragmentShaders)
            GLES_CALL(glDeleteShader, entry.second);
    }
    m_VertexShaders.clear();
    m_FragmentShaders.clear();
}

// ------------------------------------------------------------------------------------------------
// Uniforms

void ApplyFixedFunctionProgramUniforms(GfxDeviceGLES20& device, FixedFunctionProgramGLES20& program,
    const Tintcraft::PropertySheet* properties)
{
    // Uniform calls act on the current program, so it is bound before any value is sent. A failed
    // program binds 0 and stops here.
    device.UseProgramGLES20(program.GetGLProgram());
    if (program.GetGLProgram() == 0)
        return;
    const BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    UniformValueCache& cache = program.GetValueCache();
    for (const GpuProgramParameters::ValueParameter& p : program.GetParams().GetValueParams())
    {
        // Single vectors go through the program's value cache with their own component count;
        // p.index is the uniform's location. Everything else is fetched as a 4x4 matrix and sent
        // to GL on each call.
        if (p.rowCount == 1 && p.arraySize == 1)
        {
            float value[4];
            FetchVectorProperty(builtins, properties, p.name, value);
            cache.SetVector(p.index, value, p.colCount);
        }
        else
        {
            float matrix[16];
            FetchMatrixProperty(builtins, properties, p.name, matrix);
            if (p.rowCount == 3 && p.colCount == 3)
            {
                // Takes the upper-left 3x3 of a column-major 4x4: elements 3, 7 and 11 and the
                // last column, 12 to 15, are dropped.
                const float m3[9] = { matrix[0], matrix[1], matrix[2], matrix[4], matrix[5], matrix[6],
                    matrix[8], matrix[9], matrix[10] };
                GLES_CALL(glUniformMatrix3fv, p.index, 1, GL_FALSE, m3);
            }
            else
            {
                GLES_CALL(glUniformMatrix4fv, p.index, 1, GL_FALSE, matrix);
            }
        }
    }
}
