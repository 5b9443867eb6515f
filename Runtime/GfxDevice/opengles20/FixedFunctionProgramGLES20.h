#pragma once
// Generated fixed-function programs of the ES 2.0 device and their cache.
//
// A FixedFunctionProgramGLES20 is one linked GL program made from a generated vertex and fragment
// shader, with its parameter table (built-in uniforms bound to the device's built-in values) and
// its uniform value cache. The cache keeps three maps for the life of the device: programs by the
// whole FixedFunctionState, vertex shaders by its vertex part and fragment shaders by its fragment
// part, so a shader is compiled once however many programs share it. Nothing is evicted: the
// number of distinct fixed-function states a game draws is small.
//
// A program that fails to build is logged once, with both generated texts, and stays cached with
// GL program 0 (it draws nothing); its key is never compiled again.
// Main (rendering) thread only; nothing is locked.

#include "Runtime/GfxDevice/FixedFunctionState.h"
#include "Runtime/GfxDevice/GLDispatch.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles20/GlslUtilsGLES20.h"

#include <map>

namespace Tintcraft
{
class PropertySheet;
}
struct BuiltinShaderParamValues;

class FixedFunctionProgramGLES20
{
public:
    // Links the two shaders (the cache owns them) into a program and lists its uniforms.
    FixedFunctionProgramGLES20(GLuint vertexShader, GLuint fragmentShader);
    ~FixedFunctionProgramGLES20();
    FixedFunctionProgramGLES20(const FixedFunctionProgramGLES20&) = delete;
    FixedFunctionProgramGLES20& operator=(const FixedFunctionProgramGLES20&) = delete;

    GLuint GetGLProgram() const { return m_Program; }
    GLuint GetVertexShader() const { return m_VertexShader; }
    GLuint GetFragmentShader() const { return m_FragmentShader; }
    GpuProgramParameters& GetParams() { return m_Params; }
    UniformValueCache& GetValueCache() { return m_ValueCache; }

    // Forgets the GL program without deleting it (the context that held it is gone).
    void ForgetGLProgram() { m_Program = 0; }

private:
    GLuint m_Program;
    GLuint m_VertexShader;
    GLuint m_FragmentShader;
    GpuProgramParameters m_Params;
    UniformValueCache m_ValueCache;
};

class FixedFunctionProgramCache
{
public:
    FixedFunctionProgramCache() = default;
    ~FixedFunctionProgramCache();
    FixedFunctionProgramCache(const FixedFunctionProgramCache&) = delete;
    FixedFunctionProgramCache& operator=(const FixedFunctionProgramCache&) = delete;

    // The program for the state, generated, compiled and linked on the first request.
    FixedFunctionProgramGLES20* GetFixedFunctionProgram(const FixedFunctionState& state);

    // Frees every program and shader; deleteGLObjects false when the context that held them is lost.
    void Clear(bool deleteGLObjects);

    std::size_t GetProgramCount() const { return m_Programs.size(); }
    std::size_t GetVertexShaderCount() const { return m_VertexShaders.size(); }
    std::size_t GetFragmentShaderCount() const { return m_FragmentShaders.size(); }

private:
    std::map<FixedFunctionState, FixedFunctionProgramGLES20*, FixedFunctionStateLess> m_Programs;
    std::map<FixedFunctionState, GLuint, FixedFunctionVertexLess> m_VertexShaders;
    std::map<FixedFunctionState, GLuint, FixedFunctionFragmentLess> m_FragmentShaders;
};

// Sends the program's vector uniforms (through its value cache) and its non-per-draw matrices,
// read from the property sheet and the device's built-in values; makes the program current first.
class GfxDeviceGLES20;
void ApplyFixedFunctionProgramUniforms(GfxDeviceGLES20& device, FixedFunctionProgramGLES20& program,
    const Tintcraft::PropertySheet* properties);
