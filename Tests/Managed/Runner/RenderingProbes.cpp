// Probes of the rendering runner (the managed test runner linked with every engine library):
// calls of the test class OrvelEngineTests.RenderingProbe that open the headless 64x48 ES 2.0
// device, run the first-frame scene fixture's frame, read pixels back, set what the engine API
// only reads (camera settings), connect screens to the display manager, and give the GUI its
// shaders and a screen of the target's size.

#include "Tests/Managed/Runner/RenderingProbes.h"

#include <cstdint>
#include <memory>

#include "Classes/Orvel/DisplayManager.h"
#include "External/iOS/EAGL.h"
#include "External/iOS/UIScreen.h"
#include "PlatformDependent/iOS/ScreenManagerIPhone.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GLExtensions.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Common/GUIShadersInMemory.h"
#include "Tests/Runtime/Camera/SceneFixture.h"
#include "Tests/Runtime/GfxDevice/GfxDeviceTestFixture.h"

namespace
{
    struct RenderingState
    {
        HeadlessDevice headless;
        std::unique_ptr<EAGLContext> displayProbe;
    };

    RenderingState& State()
    {
        static RenderingState state;
        return state;
    }

    // The headless device, opened once and kept inside an open frame; false without a context.
    MonoBoolean Probe_StartDevice()
    {
        RenderingState& state = State();
        if (!state.headless.Ready())
        {
            if (!state.headless.Start(64, 48))
                return 0;
            state.headless.device->BeginFrame();
            // Image filters take their textures from the temporary pool, as in the player.
            CreateTempRenderTexturePool();
        }
        state.headless.context->MakeCurrent();
        CameraRegistrySetWindowRect(0.0f, 0.0f, 64.0f, 48.0f);
        return 1;
    }

    // The frame's rendering as the first-frame scene fixture runs it.
    void Probe_RenderFrame()
    {
        if (State().headless.device != nullptr)
            scenetest::RunFrame();
    }

    void Probe_ReadPixel(int x, int y, ColorRGBA* color)
    {
        std::uint8_t rgba[4] = {};
        if (State().headless.device != nullptr)
            State().headless.device->ReadScreenPixels(x, y, 1, 1, rgba);
        *color = ColorRGBA(rgba[0], rgba[1], rgba[2], rgba[3]);
    }

    // Draws a full-target green quad at clip depth z with the depth test "less", straight through
    // GL (so it depends on nothing but the depth buffer), then puts back the state it changed. The
    // device keeps its own copy of the vertex-attribute state and skips calls that would not change
    // it, so attribute 0 and the array-buffer binding must be put back exactly as they were: a quad
    // that leaves attribute 0 disabled makes the device's next draw with the same layout draw nothing.
    void Probe_DrawDepthQuad(float z)
    {
        if (State().headless.device == nullptr)
            return;
        static GLuint program = [] {
            auto compile = [](GLenum kind, const char* source) {
                GLuint shader = glCreateShader(kind);
                glShaderSource(shader, 1, &source, nullptr);
                glCompileShader(shader);
                return shader;
            };
            GLuint vertex = compile(GL_VERTEX_SHADER, "attribute vec4 p; void main() { gl_Position = p; }");
            GLuint fragment = compile(GL_FRAGMENT_SHADER, "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }");
            GLuint linked = glCreateProgram();
            glAttachShader(linked, vertex);
            glAttachShader(linked, fragment);
            glBindAttribLocation(linked, 0, "p");
            glLinkProgram(linked);
            return linked;
        }();
        const float quad[] = { -1, -1, z, 1, 1, -1, z, 1, -1, 1, z, 1, 1, 1, z, 1 };
        GLint previousProgram = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
        const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
        GLint depthFunc = GL_LESS;
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
        GLboolean depthMask = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        GLint arrayBuffer = 0, attribEnabled = 0, attribSize = 4, attribType = GL_FLOAT, attribNormalized = 0,
              attribStride = 0, attribBuffer = 0;
        GLvoid* attribPointer = nullptr;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attribEnabled);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &attribSize);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_TYPE, &attribType);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &attribNormalized);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &attribStride);
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &attribBuffer);
        glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &attribPointer);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glUseProgram(program);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_FALSE);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, quad);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(attribBuffer));
        glVertexAttribPointer(0, attribSize, GLenum(attribType), GLboolean(attribNormalized), attribStride, attribPointer);
        if (!attribEnabled)
            glDisableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
        glDepthMask(depthMask);
        glDepthFunc(GLenum(depthFunc));
        if (!depthTest)
            glDisable(GL_DEPTH_TEST);
        glUseProgram(GLuint(previousProgram));
        glFinish();
    }

    // What scripts only read of a camera.
    void Probe_SetCamera(MonoObject* wrapper, MonoBoolean orthographic, float size, float nearPlane, float farPlane,
        const Rectf* viewport, int cullingMask, int eventMask, int clearFlags, const ColorRGBAf* background, float depth)
    {
        Camera* camera = WrapperToNative<Camera>(wrapper);
        if (camera == nullptr)
            return;
        camera->SetOrthographic(orthographic != 0);
        camera->SetOrthographicSize(size);
        camera->SetNear(nearPlane);
        camera->SetFar(farPlane);
        camera->SetNormalizedViewportRect(*viewport);
        camera->SetCullingMask(UInt32(cullingMask));
        camera->SetEventMask(UInt32(eventMask));
        camera->SetClearFlags(clearFlags);
        camera->SetBackgroundColor(*background);
        camera->SetDepth(depth);
    }

    void Probe_SetTag(MonoObject* gameObject, int tag)
    {
        if (GameObject* native = WrapperToNative<GameObject>(gameObject))
            native->SetTag(UInt16(tag));
    }

    // Writes one texel of an ARGB32 texture's memory copy (bytes a, r, g, b); false for any other
    // format or a texel outside the level.
    MonoBoolean Probe_WriteTexel(MonoObject* texture, int level, int x, int y, const ColorRGBA* color)
    {
        Texture2D* native = WrapperToNative<Texture2D>(texture);
        ImageView view;
        if (native == nullptr || native->GetTextureFormat() != kTexFormatARGB32 || !native->GetImageReference(&view, 0, level) ||
            x < 0 || y < 0 || x >= view.GetWidth() || y >= view.GetHeight())
            return 0;
        std::uint8_t* texel = view.GetRowPtr(y) + std::ptrdiff_t(x) * 4;
        texel[0] = color->a;
        texel[1] = color->r;
        texel[2] = color->g;
        texel[3] = color->b;
        return 1;
    }

    MonoBoolean Probe_MarkTextureUnreadable(MonoObject* texture)
    {
        Texture2D* native = WrapperToNative<Texture2D>(texture);
        if (native == nullptr)
            return 0;
        native->SetIsReadable(false);
        return 1;
    }

    MonoBoolean Probe_IsTextureReadable(MonoObject* texture)
    {
        Texture2D* native = WrapperToNative<Texture2D>(texture);
        return native != nullptr && native->IsReadable() ? 1 : 0;
    }

    int Probe_TextureColorSpace(MonoObject* texture)
    {
        Texture2D* native = WrapperToNative<Texture2D>(texture);
        return native != nullptr ? native->GetStoredColorSpace() : -1;
    }

    MonoBoolean Probe_TextureHasMipChain(MonoObject* texture)
    {
        Texture2D* native = WrapperToNative<Texture2D>(texture);
        return native != nullptr && native->HasMipMap() ? 1 : 0;
    }

    // A new external screen of that many pixels, connected to the display manager (which tells
    // OrvelEngine.Display); its native handle.
    void* Probe_ConnectScreen(int width, int height)
    {
        RenderingState& state = State();
        if (!state.displayProbe)
        {
            UIScreen::resetScreensForTesting();
            // The external screens' contexts take the extension flags of a live context.
            state.displayProbe = EAGLContext::create(kEAGLRenderingAPIOpenGLES2);
            if (!state.displayProbe)
                return nullptr;
            EAGLContext::setCurrentContext(state.displayProbe.get());
            SetGLExtensionStringOverride(nullptr);
            QueryGLExtensions();
            EAGLContext::setCurrentContext(nullptr);
            DisplayManager::Instance();
        }
        UIScreen* screen = UIScreen::connectScreenForTesting(ScreenProfile{ float(width), float(height), 1, {} });
        if (State().headless.context)
            State().headless.context->MakeCurrent();
        return screen;
    }

    void Probe_DisconnectScreen(void* screen)
    {
        if (screen != nullptr && IsDisplayAvailable(static_cast<UIScreen*>(screen)))
            UIScreen::disconnectScreenForTesting(static_cast<UIScreen*>(screen));
        if (State().headless.context)
            State().headless.context->MakeCurrent();
    }

    void* Probe_ScreenColorBuffer(void* screen)
    {
        DisplayConnection* connection = IsDisplayAvailable(static_cast<UIScreen*>(screen))
            ? DisplayManager::Instance().display(static_cast<UIScreen*>(screen)) : nullptr;
        return connection != nullptr ? connection->surface().orvelColorBuffer : nullptr;
    }

    void* Probe_ScreenDepthBuffer(void* screen)
    {
        DisplayConnection* connection = IsDisplayAvailable(static_cast<UIScreen*>(screen))
            ? DisplayManager::Instance().display(static_cast<UIScreen*>(screen)) : nullptr;
        return connection != nullptr ? connection->surface().orvelDepthBuffer : nullptr;
    }

    // The rendering size the screen's connection was asked for (-1 when none is pending).
    float Probe_RequestedRenderingWidth(void* screen)
    {
        DisplayConnection* connection = IsDisplayAvailable(static_cast<UIScreen*>(screen))
            ? DisplayManager::Instance().display(static_cast<UIScreen*>(screen)) : nullptr;
        return connection != nullptr ? float(connection->requestedRenderingSize().width) : -1.0f;
    }

    void* Probe_MainScreen() { return UIScreen::mainScreen(); }

    // The size the phone's screen reports (the GUI maps its pixels onto the target with it).
    void Probe_SetScreenSize(int width, int height)
    {
        if (ScreenManagerIPhone* screen = GetScreenManagerIPhone())
            screen->SetNativeResolution(width, height);
    }

    // What a script's image filter draws: one minus the source, into the destination (null: the
    // back buffer), through a fixed-function pass made once.
    void Probe_InvertInto(MonoObject* source, MonoObject* destination)
    {
        static Material* invert = [] {
            Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemShader, kCreateObjectDefault));
            shader->SetScriptText("Shader \"Test/Invert\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} }\n"
                "SubShader { Pass { ZTest Always Cull Off ZWrite Off SetTexture [_MainTex] { combine one - texture } } } }");
            shader->AwakeAfterLoad(kDidLoadFromDisk);
            return Material::CreateForShader(shader, 0);
        }();
        BlitWithMaterial(WrapperToNative<RenderTexture>(source), WrapperToNative<RenderTexture>(destination),
            invert, -1, true);
    }

    // How many image filters the camera holds in its opaque or its final array.
    int Probe_CountImageFilters(MonoObject* camera, MonoBoolean opaque)
    {
        Camera* native = WrapperToNative<Camera>(camera);
        ImageFilters* filters = native != nullptr ? native->GetImageFilters() : nullptr;
        if (filters == nullptr)
            return -1;
        return int(opaque ? filters->opaqueFilters.size() : filters->finalFilters.size());
    }

    // The runner has no built-in resource file.
    void Probe_InstallGUIShaders() { InstallGUIShadersInMemory(); }

    template<class F>
    void Add(const char* name, F function)
    {
        mono_add_internal_call((std::string("OrvelEngineTests.RenderingProbe::") + name).c_str(), reinterpret_cast<const void*>(function));
    }
}

void RegisterRenderingProbes()
{
    Add("StartDevice", &Probe_StartDevice);
    Add("RenderFrame", &Probe_RenderFrame);
    Add("ReadPixel", &Probe_ReadPixel);
    Add("DrawDepthQuad", &Probe_DrawDepthQuad);
    Add("SetCamera", &Probe_SetCamera);
    Add("SetTag", &Probe_SetTag);
    Add("WriteTexel", &Probe_WriteTexel);
    Add("MarkTextureUnreadable", &Probe_MarkTextureUnreadable);
    Add("IsTextureReadable", &Probe_IsTextureReadable);
    Add("TextureColorSpace", &Probe_TextureColorSpace);
    Add("TextureHasMipChain", &Probe_TextureHasMipChain);
    Add("ConnectScreen", &Probe_ConnectScreen);
    Add("DisconnectScreen", &Probe_DisconnectScreen);
    Add("ScreenColorBuffer", &Probe_ScreenColorBuffer);
    Add("ScreenDepthBuffer", &Probe_ScreenDepthBuffer);
    Add("RequestedRenderingWidth", &Probe_RequestedRenderingWidth);
    Add("MainScreen", &Probe_MainScreen);
    Add("InstallGUIShaders", &Probe_InstallGUIShaders);
    Add("SetScreenSize", &Probe_SetScreenSize);
    Add("InvertInto", &Probe_InvertInto);
    Add("CountImageFilters", &Probe_CountImageFilters);
}
