#pragma once
// Test kit for texture code on a live context: draws a GL texture (2D or one cube face) over an
// RGBA8 target of its own and reads the texels back, with a program of the test's own, so that
// GL itself (Mesa) is the oracle of what a texture holds.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureCombiners.h"
#include "Tests/Runtime/GfxDevice/HeadlessGLContext.h"

#include <EGL/egl.h>

#include <cstdint>
#include <vector>

namespace textest
{
// ES 3.0 names the ES 2.0 headers do not carry.
constexpr GLenum kGLCompressedRGB8ETC2 = 0x9274;
constexpr GLenum kGLCompressedRGB8PunchThroughETC2 = 0x9276;
constexpr GLenum kGLCompressedRGBA8ETC2EAC = 0x9278;
constexpr GLenum kGLTextureWidth = 0x1000;
constexpr GLenum kGLTextureHeight = 0x1001;

// The size GL received for a level (ES 3.1's level query).
inline bool GetTexLevelSize(GLenum target, int level, int& width, int& height)
{
    using Query = void(GL_APIENTRYP)(GLenum, GLint, GLenum, GLint*);
    static Query query = reinterpret_cast<Query>(eglGetProcAddress("glGetTexLevelParameteriv"));
    if (query == nullptr)
        return false;
    GLint w = 0, h = 0;
    query(target, level, kGLTextureWidth, &w);
    query(target, level, kGLTextureHeight, &h);
    width = w;
    height = h;
    return true;
}

inline GLuint CompileProgram(const char* vertex, const char* fragment)
{
    auto compile = [](GLenum kind, const char* source) {
        GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    };
    GLuint program = glCreateProgram();
    GLuint vs = compile(GL_VERTEX_SHADER, vertex), fs = compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "position");
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

// Draws `texture` (GL_TEXTURE_2D, or the cube face `face` >= 0 of a cube map) at width x height
// with nearest sampling and returns the RGBA8 texels, first row first. The caller's framebuffer,
// program and bindings are restored from their GL queries.
inline std::vector<std::uint8_t> ReadBackTexture(GLuint texture, int width, int height, int face = -1)
{
    GLint previousFramebuffer = 0, previousProgram = 0, previousTexture = 0, viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(face < 0 ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_CUBE_MAP, &previousTexture);

    GLuint color = 0, framebuffer = 0;
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    static const char* kVertex =
        "attribute vec2 position; varying vec2 uv;\n"
        "void main() { uv = position * 0.5 + 0.5; gl_Position = vec4(position, 0.0, 1.0); }\n";
    static const char* kFragment2D =
        "precision highp float; varying vec2 uv; uniform sampler2D image;\n"
        "void main() { gl_FragColor = texture2D(image, uv); }\n";
    // Cube faces: s and t of the face from uv, in GL's face orientation.
    static const char* kFragmentCube =
        "precision highp float; varying vec2 uv; uniform samplerCube image; uniform int face;\n"
        "void main() { vec2 c = uv * 2.0 - 1.0; vec3 d;\n"
        "  if (face == 0) d = vec3(1.0, -c.y, -c.x); else if (face == 1) d = vec3(-1.0, -c.y, c.x);\n"
        "  else if (face == 2) d = vec3(c.x, 1.0, c.y); else if (face == 3) d = vec3(c.x, -1.0, -c.y);\n"
        "  else if (face == 4) d = vec3(c.x, -c.y, 1.0); else d = vec3(-c.x, -c.y, -1.0);\n"
        "  gl_FragColor = textureCube(image, d); }\n";
    GLuint program = CompileProgram(kVertex, face < 0 ? kFragment2D : kFragmentCube);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "image"), 0);
    if (face >= 0)
        glUniform1i(glGetUniformLocation(program, "face"), face);
    const GLenum target = face < 0 ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
    glBindTexture(target, texture);
    GLint previousMin = 0, previousMag = 0;
    glGetTexParameteriv(target, GL_TEXTURE_MIN_FILTER, &previousMin);
    glGetTexParameteriv(target, GL_TEXTURE_MAG_FILTER, &previousMag);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    const float quad[8] = { -1, -1, 1, -1, -1, 1, 1, 1 };
    GLint previousBuffer = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);

    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, previousMin);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, previousMag);
    glBindTexture(target, GLuint(previousTexture));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(previousBuffer));
    glUseProgram(GLuint(previousProgram));
    glDeleteProgram(program);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &color);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return pixels;
}

// A compressed image given to GL and read back through a draw.
inline std::vector<std::uint8_t> DecodeWithGL(GLenum internalFormat, const std::vector<std::uint8_t>& blocks, int width,
    int height)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GLsizei(blocks.size()), blocks.data());
    std::vector<std::uint8_t> pixels;
    if (glGetError() == GL_NO_ERROR)
        pixels = ReadBackTexture(texture, width, height);
    glDeleteTextures(1, &texture);
    return pixels;
}

// The fixtures' 64 x 48 viewport with identity transforms.
inline void UseWholeViewport(GfxDevice& device)
{
    device.SetViewport(0, 0, 64, 48);
    device.SetProjectionMatrix(Matrix4x4f::identity);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
}

// Clears to transparent black and draws a quad over the viewport through one texture stage that
// replaces colour and alpha with the texture's; coord(x, y, out) gives the texture coordinate of
// the corner (x, y) in 0..1.
template<class Coord>
inline void DrawThroughReplaceStage(GfxDevice& device, std::int32_t textureID, int dimension, Coord coord)
{
    const float black[4] = { 0, 0, 0, 0 };
    device.Clear(kGfxClearAll, black, 1.0f, 0);
    TextureBinding binding;
    binding.colorCombiner = MakeTextureCombiner(kCombinerSourceTexture, kCombinerSourcePrimary, kCombinerReplace, 1);
    binding.alphaCombiner = binding.colorCombiner;
    TextureStageSetup* setup = device.CreateTextureStageSetup(1, &binding);
    device.SetTextureStageSetup(setup, nullptr);
    device.SetTexture(0, 0, -1, textureID, dimension, 0.0f);
    device.SetTexMatrix(0, dimension, 0, true, nullptr);
    device.ImmBegin(2);
    const float corners[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    for (const auto& c : corners)
    {
        float t[3] = { 0, 0, 0 };
        coord(c[0], c[1], t);
        device.ImmTexCoordAll(t[0], t[1], t[2]);
        device.ImmVertex(c[0] * 2 - 1, c[1] * 2 - 1, 0.0f);
    }
    device.ImmEnd();
    device.DeleteTextureStageSetup(setup);
}

// A small deterministic generator for block contents.
struct Random
{
    std::uint64_t state;
    std::uint64_t Next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};
} // namespace textest
