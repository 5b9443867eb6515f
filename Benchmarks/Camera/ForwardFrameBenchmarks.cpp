// A frame of 1 000 cubes with one material on a headless ES 2.0 context (the eight-vertex cubes
// batch dynamically, so the engine's frame reports its draw calls): the engine's frame (pending renderers, culling,
// collection and sorting, the forward loop's state set-up, the draws) against the same 1 000
// draws issued with raw GL calls from buffers holding the same vertices and indices, with one
// program and one matrix upload per draw. The engine frame also reports the shares of culling,
// of collection with sorting and state set-up, and of the GL draw calls themselves.

#include <benchmark/benchmark.h>

#include "Benchmarks/Common/CubeScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Common/EngineClasses.h"

#include <GLES2/gl2.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace
{
    using namespace cubescene;

    CubeScene& Scene()
    {
        static CubeScene scene(2);
        return scene;
    }

    void BM_EngineFrameOf1000Cubes(benchmark::State& state)
    {
        CubeScene& scene = Scene();
        if (!scene.Ready())
        {
            state.SkipWithError("no headless OpenGL ES 2.0 context");
            return;
        }
        GfxDevice& device = *scene.device;
        double cullNs = 0, loopNs = 0, drawNs = 0;
        std::int64_t frames = 0;
        for (auto _ : state)
        {
            device.GetFrameStats().ClearCounters();
            const auto start = std::chrono::steady_clock::now();
            UpdateAllRenderers();
            scene.camera->CullDefault();
            const auto culled = std::chrono::steady_clock::now();
            RenderCameras();
            glFinish();
            const auto end = std::chrono::steady_clock::now();
            cullNs += std::chrono::duration<double, std::nano>(culled - start).count();
            loopNs += std::chrono::duration<double, std::nano>(end - culled).count();
            drawNs += double(device.GetFrameStats().counters.drawTime);
            ++frames;
        }
        // The frame's own render culls again: the culling share is counted once, from the
        // separate cull, and taken out of the render part.
        const double render = loopNs - cullNs;
        const double total = cullNs + render;
        state.counters["drawCalls"] = double(device.GetFrameStats().counters.drawCalls);
        state.counters["cullShare"] = cullNs / total;
        state.counters["collectSortSetupShare"] = (render - drawNs) / total;
        state.counters["glDrawShare"] = drawNs / total;
        state.counters["frameMs"] = total / double(frames) / 1e6;
    }
    BENCHMARK(BM_EngineFrameOf1000Cubes)->Unit(benchmark::kMillisecond);

    GLuint Compile(GLenum kind, const char* text)
    {
        GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        return shader;
    }

    void BM_RawGLFrameOf1000Cubes(benchmark::State& state)
    {
        CubeScene& scene = Scene();
        if (!scene.Ready())
        {
            state.SkipWithError("no headless OpenGL ES 2.0 context");
            return;
        }
        GLuint buffers[2];
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof(kCorners), kCorners, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(kIndices), kIndices, GL_STATIC_DRAW);
        const GLuint program = glCreateProgram();
        const GLuint vs = Compile(GL_VERTEX_SHADER,
            "attribute vec3 p; uniform mat4 m; void main() { gl_Position = m * vec4(p, 1.0); }");
        const GLuint fs = Compile(GL_FRAGMENT_SHADER, "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }");
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glBindAttribLocation(program, 0, "p");
        glLinkProgram(program);
        const GLint matrix = glGetUniformLocation(program, "m");
        std::vector<Matrix4x4f> matrices(kCubeCount);
        for (int i = 0; i < kCubeCount; ++i)
        {
            // The same orthographic view: 42 units high, cubes scaled by 0.8.
            Matrix4x4f& m = matrices[std::size_t(i)];
            m.SetIdentity();
            const float s = 0.8f / 21.0f;
            const Vector3f p = CubePosition(i);
            m.Get(0, 0) = s;
            m.Get(1, 1) = s;
            m.Get(2, 2) = -0.8f / 500.0f;
            m.Get(0, 3) = p.x / 21.0f;
            m.Get(1, 3) = p.y / 21.0f;
        }
        for (auto _ : state)
        {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glUseProgram(program);
            glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
            for (int i = 0; i < kCubeCount; ++i)
            {
                glUniformMatrix4fv(matrix, 1, GL_FALSE, matrices[std::size_t(i)].GetPtr());
                glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
            }
            glFinish();
        }
        glDisableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDeleteBuffers(2, buffers);
        glDeleteProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
    }
    BENCHMARK(BM_RawGLFrameOf1000Cubes)->Unit(benchmark::kMillisecond);
}

BENCHMARK_MAIN();
