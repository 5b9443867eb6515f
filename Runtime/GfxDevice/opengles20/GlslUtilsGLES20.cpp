/*
 * Holds the name tables and GL helpers that program building relies on, plus the cache that
 * filters uniform uploads. Before linking, BindStandardAttributes fixes attribute locations and
 * records which vertex channel feeds which slot, and CompileShader compiles a stage and logs
 * failures. After linking, AddValueUniform and LookupBuiltinUniformName turn reported uniforms
 * into table entries. While drawing, UniformValueCache compares each vector with the last one sent
 * and skips the GL call when they match.
 */
#include "Runtime/GfxDevice/opengles20/GlslUtilsGLES20.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

// Texture coordinates 0 to 7 sit at locations 3 to 10 in slot order. The tangent code in
// BindStandardAttributes computes locations from that layout, so the two must change together. The
// entry with location -1 is a placeholder that is not bound.
const StandardVertexAttribute kStandardVertexAttributes[kStandardVertexAttributeCount] = {
    { "_glesVertex", "Vertex", 0, kVertexInputVertex },
    { "_glesColor", "Color", 1, kVertexInputColor },
    { "_glesNormal", "Normal", 2, kVertexInputNormal },
    { "_gles_unused__", nullptr, -1, kVertexInputTexCoord },
    { "_glesMultiTexCoord0", "TexCoord", 3, kVertexInputTexCoord0 },
    { "_glesMultiTexCoord1", "TexCoord1", 4, kVertexInputTexCoord1 },
    { "_glesMultiTexCoord2", "TexCoord2", 5, kVertexInputTexCoord2 },
    { "_glesMultiTexCoord3", "TexCoord3", 6, kVertexInputTexCoord3 },
    { "_glesMultiTexCoord4", "TexCoord4", 7, kVertexInputTexCoord4 },
    { "_glesMultiTexCoord5", "TexCoord5", 8, kVertexInputTexCoord5 },
    { "_glesMultiTexCoord6", "TexCoord6", 9, kVertexInputTexCoord6 },
    { "_glesMultiTexCoord7", "TexCoord7", 10, kVertexInputTexCoord7 },
};

// Kept out of the table because its location is not fixed: it depends on which texture coordinates
// the shader leaves free.
const char* const kTangentAttributeName = "_glesTANGENT";

namespace
{
struct BuiltinUniformName
{
    const char* uniform;
    const char* property;
};

// Matched by whole name, so entries that are prefixes of others, such as gl_ModelViewMatrix, need
// no special order. The light entries include their index as part of the name.
const BuiltinUniformName kBuiltinUniformNames[31] = {
    { "gl_ProjectionMatrix", "glstate_matrix_projection" },
    { "gl_NormalMatrix", "_glesNormalMatrix" },
    { "gl_ModelViewProjectionMatrix", "glstate_matrix_mvp" },
    { "gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0" },
    { "gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0" },
    { "gl_ModelViewMatrix", "glstate_matrix_modelview0" },
    { "gl_TextureMatrix0", "glstate_matrix_texture0" },
    { "gl_TextureMatrix1", "glstate_matrix_texture1" },
    { "gl_TextureMatrix2", "glstate_matrix_texture2" },
    { "gl_TextureMatrix3", "glstate_matrix_texture3" },
    { "gl_TextureMatrix4", "glstate_matrix_texture4" },
    { "gl_TextureMatrix5", "glstate_matrix_texture5" },
    { "gl_TextureMatrix6", "glstate_matrix_texture6" },
    { "gl_TextureMatrix7", "glstate_matrix_texture7" },
    { "_glesLightSource[0].diffuse", "orvel_LightColor0" },
    { "_glesLightSource[1].diffuse", "orvel_LightColor1" },
    { "_glesLightSource[2].diffuse", "orvel_LightColor2" },
    { "_glesLightSource[3].diffuse", "orvel_LightColor3" },
    { "_glesLightSource[0].position", "orvel_LightPosition0" },
    { "_glesLightSource[1].position", "orvel_LightPosition1" },
    { "_glesLightSource[2].position", "orvel_LightPosition2" },
    { "_glesLightSource[3].position", "orvel_LightPosition3" },
    { "_glesLightSource[0].spotDirection", "glstate_light0_spotDirection" },
    { "_glesLightSource[1].spotDirection", "glstate_light1_spotDirection" },
    { "_glesLightSource[2].spotDirection", "glstate_light2_spotDirection" },
    { "_glesLightSource[3].spotDirection", "glstate_light3_spotDirection" },
    { "_glesLightSource[0].atten", "orvel_LightAtten0" },
    { "_glesLightSource[1].atten", "orvel_LightAtten1" },
    { "_glesLightSource[2].atten", "orvel_LightAtten2" },
    { "_glesLightSource[3].atten", "orvel_LightAtten3" },
    { "_glesLightModel.ambient", "glstate_lightmodel_ambient" },
};

// Size of a buffer on the stack; a longer log is cut off.
const int kInfoLogBytes = 4096;
} // namespace

bool CompileShader(GLuint shader, const char* text)
{
    // A null length array tells GL that the text is null-terminated.
    GLES_CALL(glShaderSource, shader, 1, &text, nullptr);
    GLES_CALL(glCompileShader, shader);
    GLint status = 0;
    GLES_CALL(glGetShaderiv, shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
        return true;
    PrintGLInfoLog(shader, kGLInfoLogShader, text);
    return false;
}

// The text is optional and is printed ahead of the log when given. An empty log prints nothing at
// all, not even the text.
void PrintGLInfoLog(GLuint object, int kind, const char* text)
{
    char log[kInfoLogBytes];
    GLsizei length = 0;
    if (kind == kGLInfoLogShader)
        GLES_CALL(glGetShaderInfoLog, object, kInfoLogBytes, &length, log);
    else if (kind == kGLInfoLogProgram)
        GLES_CALL(glGetProgramInfoLog, object, kInfoLogBytes, &length, log);
    else
    {
        ErrorString("Unknown error type");
        return;
    }
    if (length <= 0)
        return;
    // The length excludes the terminator; the cap keeps the index inside the buffer, at 4095 at
    // most.
    log[length < kInfoLogBytes ? length : kInfoLogBytes - 1] = '\0';
    if (text != nullptr)
    {
        PrintConsole("-------- GLSL source: \n");
        PrintConsoleLongText(text);
    }
    PrintConsole("-------- GLSL error: %s\n\n", log);
}

// Decides by plain text search, so a name that merely appears in the vertex text counts as used.
// Must be called before linking, as later bindings have no effect on a linked program. Bindings
// may be null, in which case only the GL locations are set.
bool BindStandardAttributes(const std::string& vertexText, VertexChannelBindings* bindings, GLuint program)
{
    const std::int32_t maxAttributes = GetGraphicsCaps().maxVertexAttribs;
    // Slots of the attributes the text uses, also those whose channel has no name here
    // (TexCoord2 and up): the tangent must not share their locations.
    std::uint32_t usedSlots = 0;
    for (const StandardVertexAttribute& attribute : kStandardVertexAttributes)
    {
        if (vertexText.find(attribute.name) == std::string::npos)
            continue;
        // Locations count from 0: with a limit of 8, TexCoord4 at 7 still fits and TexCoord5 at 8
        // does not. Attributes bound earlier in the loop stay bound.
        if (attribute.location >= maxAttributes)
        {
            ErrorString("Shader uses too many vertex attributes for this platform");
            return false;
        }
        if (attribute.location < 0)
            continue;
        GLES_CALL(glBindAttribLocation, program, GLuint(attribute.location), attribute.name);
        // Recorded even without a channel, since the tangent search below depends on it.
        usedSlots |= 1u << attribute.slot;
        if (bindings != nullptr && attribute.channelName != nullptr)
        {
            const std::int32_t channel = VertexChannelFromName(attribute.channelName);
            if (channel >= 0)
                bindings->Bind(VertexChannel(channel), attribute.slot);
        }
    }

    // Tangents take the first texture-coordinate slot from TexCoord2 on that nothing else uses.
    std::size_t first = vertexText.find("TANGENT");
    // Two occurrences are required, so a single mention takes no slot.
    if (first != std::string::npos && vertexText.find("TANGENT", first + 1) != std::string::npos)
    {
        for (int slot = kVertexInputTexCoord2; slot <= kVertexInputTexCoord6; ++slot)
        {
            // A slot is free when neither this text uses it nor the sub-program has already bound
            // a channel to it. If all five are taken, the tangent stays unbound and the linker
            // picks its location.
            if ((usedSlots & (1u << slot)) != 0 ||
                (bindings != nullptr && bindings->GetSourceForSlot(VertexInputSlot(slot)) != VertexChannelBindings::kUnbound))
                continue;
            // Same location the table gives this slot's texture coordinate. With TexCoord2 and
            // TexCoord3 in use, the tangent takes slot TexCoord4 and location 3 + 4 = 7.
            const GLuint location = GLuint(3 + slot - kVertexInputTexCoord0);
            if (bindings != nullptr)
                bindings->Bind(kVertexChannelTangent, VertexInputSlot(slot));
            GLES_CALL(glBindAttribLocation, program, location, kTangentAttributeName);
            break;
        }
    }
    return true;
}

// Returns false without touching the table for types it does not store, such as samplers, so the
// caller can handle them itself.
bool AddValueUniform(GpuProgramParameters& params, GLint location, const char* propertyName, GLenum type,
    UsedPropertySet* usedProperties)
{
    switch (type)
    {
        case GL_FLOAT: params.AddVectorParam(location, 1, propertyName, usedProperties); return true;
        case GL_FLOAT_VEC2: params.AddVectorParam(location, 2, propertyName, usedProperties); return true;
        case GL_FLOAT_VEC3: params.AddVectorParam(location, 3, propertyName, usedProperties); return true;
        case GL_FLOAT_VEC4: params.AddVectorParam(location, 4, propertyName, usedProperties); return true;
        case GL_FLOAT_MAT3: params.AddMatrixParam(location, propertyName, 3, 3, usedProperties); return true;
        case GL_FLOAT_MAT4: params.AddMatrixParam(location, propertyName, 4, 4, usedProperties); return true;
        default: return false;
    }
}

// The returned string is static and needs no freeing. Null means the uniform has no mapping and
// goes by its own name.
const char* LookupBuiltinUniformName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const BuiltinUniformName& entry : kBuiltinUniformNames)
    {
        if (std::strcmp(entry.uniform, name) == 0)
            return entry.property;
    }
    return nullptr;
}

// ------------------------------------------------------------------------------------------------
// UniformValueCache

UniformValueCache::~UniformValueCache()
{
    if (m_Slots)
        ORVEL_FREE(kMemShader, m_Slots);
}

// Drops all remembered values, so it belongs right after a link. A highest location of 7 gives 8
// slots of four floats, 128 bytes; -1 gives no slots.
void UniformValueCache::Resize(std::int32_t maxLocation)
{
    if (m_Slots)
        ORVEL_FREE(kMemShader, m_Slots);
    m_Slots = nullptr;
    m_Count = maxLocation >= 0 ? maxLocation + 1 : 0;
    if (m_Count == 0)
        return;
    m_Slots = static_cast<float*>(ORVEL_MALLOC_ALIGNED(kMemShader, std::size_t(m_Count) * 16, 16));
    // Zero is also what GL sets uniforms to at link time, so a first value of zero can rightly be
    // skipped.
    std::memset(m_Slots, 0, std::size_t(m_Count) * 16);
}

// Returns true when the value was sent to GL. The program this cache belongs to must be current,
// and its vectors must not be set around the cache, or a needed update could be skipped.
bool UniformValueCache::SetVector(GLint location, const float* values, std::int32_t componentCount)
{
    if (location < 0 || componentCount < 1 || componentCount > 4)
        return false;
    // Locations beyond the slots are not remembered and are sent each time.
    if (location < m_Count)
    {
        float* slot = m_Slots + std::size_t(location) * 4;
        const std::size_t bytes = std::size_t(componentCount) * sizeof(float);
        // Compares bytes, not numbers, so 0.0 and -0.0 count as different. Only the given
        // components take part.
        if (std::memcmp(slot, values, bytes) == 0)
            return false;
        std::memcpy(slot, values, bytes);
    }
    switch (componentCount)
    {
        case 1: GLES_CALL(glUniform1fv, location, 1, values); break;
        case 2: GLES_CALL(glUniform2fv, location, 1, values); break;
        case 3: GLES_CALL(glUniform3fv, location, 1, values); break;
        default: GLES_CALL(glUniform4fv, location, 1, values); break;
    }
    return true;
}
