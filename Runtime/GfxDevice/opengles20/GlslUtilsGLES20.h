#pragma once
// Routines shared by the GLSL ES programs of shaders and the generated fixed-function programs of
// the ES 2.0 device: compiling with error output, the standard vertex attributes and their fixed
// locations, the names of built-in uniforms, and the per-location cache of uniform values.
// Main (rendering) thread only, like the device.

#include "Runtime/GfxDevice/GLDispatch.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <string>

class VertexChannelBindings;

// A vertex attribute every program binds to the same location, so that vertex buffers can set
// their attribute arrays without asking the program.
struct StandardVertexAttribute
{
    const char* name;
    const char* channelName; // for VertexChannelFromName; null: no channel
    std::int32_t location;   // -1: never bound
    VertexInputSlot slot;
};

const int kStandardVertexAttributeCount = 12;
extern const StandardVertexAttribute kStandardVertexAttributes[kStandardVertexAttributeCount];

// Attribute name of tangents; bound to the location of the first free TexCoord2-TexCoord6 slot.
extern const char* const kTangentAttributeName;

// Info-log kinds of PrintGLInfoLog.
enum
{
    kGLInfoLogShader = 1,
    kGLInfoLogProgram = 2
};

// Sets the source, compiles and reads the status; on failure prints the info log with the text.
bool CompileShader(GLuint shader, const char* text);
// Prints up to 4096 bytes of the shader or program log, with the source text when given, on the
// console; nothing when the log is empty.
void PrintGLInfoLog(GLuint object, int kind, const char* text);
// Binds every standard attribute whose name occurs in the vertex text to its location and, when
// bindings are given, its channel to its slot; then the tangent attribute. False when an attribute
// does not fit the device's attribute count (logged; the rest is still bound).
bool BindStandardAttributes(const std::string& vertexText, VertexChannelBindings* bindings, GLuint program);
// Calls f(name, size, type) for each active uniform of the linked program, names up to 1024 bytes.
template<class F>
void ForEachActiveUniform(GLuint program, F&& f)
{
    GLint count = 0;
    GLES_CALL(glGetProgramiv, program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char name[1024];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        GLES_CALL(glGetActiveUniform, program, GLuint(i), sizeof(name), &length, &size, &type, name);
        f(static_cast<const char*>(name), size, type);
    }
}
// Adds a float, vector or matrix uniform at the location to the table under the property name;
// false for other types (nothing added).
class GpuProgramParameters;
class UsedPropertySet;
bool AddValueUniform(GpuProgramParameters& params, GLint location, const char* propertyName, GLenum type,
    UsedPropertySet* usedProperties);
// The property a built-in GLSL uniform stands for ("gl_ModelViewMatrix" ->
// "glstate_matrix_modelview0", "_glesLightSource[1].diffuse" -> "orvel_LightColor1", ...), or null.
const char* LookupBuiltinUniformName(const char* name);

// One 16-byte slot per uniform location; a vector is sent only when its bytes differ from the
// slot. Slots start zero-filled, as GL's own uniform values do.
class UniformValueCache
{
public:
    UniformValueCache() = default;
    ~UniformValueCache();
    UniformValueCache(const UniformValueCache&) = delete;
    UniformValueCache& operator=(const UniformValueCache&) = delete;

    // Slots for locations 0 .. maxLocation (none when maxLocation < 0); previous values are lost.
    void Resize(std::int32_t maxLocation);
    // Sends 1-4 floats to the location of the current program when they changed. Returns whether
    // a GL call was made. Locations outside the cache are always sent.
    bool SetVector(GLint location, const float* values, std::int32_t componentCount);
    std::int32_t GetSlotCount() const { return m_Count; }

private:
    float* m_Slots = nullptr; // 4 floats per location
    std::int32_t m_Count = 0;
};
