#pragma once
// What the two GL devices do the same way: the viewport and scissor (with their shadow), the
// state objects handed out and the current ones (the devices translate depth and stencil
// descriptions themselves), the colour and depth part of a clear, vertex buffer deletion, the GL
// name of a texture ID, the size of a render surface and the default target format, presenting
// and waiting for the GPU, the engine resources both rebuild after a lost context, and the
// features neither offers (render-texture flip, sRGB conversion, auxiliary render modes, skinning
// on the GPU).

#include "Runtime/GfxDevice/DeviceStateObjectCache.h"
#include "Runtime/GfxDevice/GLBuffers.h"
#include "Runtime/GfxDevice/GLViewportState.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"

#include <algorithm>
#include <cstring>

class GfxDeviceGL : public GfxDevice
{
public:
    void SetRenderTextureFlip(bool flip) override;
    bool GetRenderTextureFlip() const override;
    void SetSRGBConversion(bool enabled) override;
    bool GetSRGBConversion() const override;
    void SetAuxRenderMode(std::int32_t mode) override;
    std::int32_t GetAuxRenderMode() const override;

    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;

    void SetViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    void GetViewport(std::int32_t* outValues) const override;
    void SetScissorRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    void GetScissorRect(std::int32_t* outValues) const override;

    void DeleteTextureStageSetup(TextureStageSetup*& setup) override;
    void LoadTexture3D(std::int32_t textureID, const std::uint8_t* data, std::int32_t width, std::int32_t height,
        std::int32_t depth, std::int32_t format, std::int32_t mipCount, std::uint32_t uploadFlags) override;
    void DeleteVBO(VBO* vbo) override;
    std::uint32_t LookupGLTexture(std::int32_t textureID) override;

    void* CreateGpuSkin() override;
    void DestroyGpuSkin(void* skin) override;
    void RunGpuSkin(void* skin, VBO* destination) override;
    void SetGpuSkinSource(void* skin, std::int32_t vertexCount, std::uint32_t channelMask, std::int32_t stride,
        VBO* source, std::int32_t bonesPerVertex) override;
    void SetGpuSkinBones(void* skin, std::int32_t boneCount, const Matrix4x4f* bones) override;

    void GetSurfaceSize(RenderSurfaceHandle handle, std::int32_t& width, std::int32_t& height) override;
    // The current colour surface's format (else the bound framebuffer's) when the capabilities
    // list it as a render-texture format, else 0 (ARGB32).
    std::int32_t DefaultColorTargetFormat() override;
    std::int32_t DefaultHdrTargetFormat() override;

    bool PresentsImmediately() const override;
    bool IsDeviceUsable() const override;
    void EndFrame() override;
    void PresentFrame() override;
    void WaitForGpu() override;

    const DeviceBlendState* GetCurrentBlendState() const { return m_CurrBlendState; }
    const DeviceDepthState* GetCurrentDepthState() const { return m_CurrDepthState; }
    const DeviceStencilState* GetCurrentStencilState() const { return m_CurrStencilState; }
    const DeviceRasterState* GetCurrentRasterState() const { return m_CurrRasterState; }
    // Forgets the current blend object, so the next SetBlendState re-evaluates the colour mask
    // (the render-target code does it after a real target change).
    void ForgetCurrentBlendState() { m_CurrBlendState = nullptr; }

protected:
    // The end of both devices' construction, once their own members are set: the banner on the
    // console, the base state, every cached GL value forgotten (through the device's
    // ForgetCachedState), the renderer code and GL's texture-coordinate conventions.
    void FinishConstructionGL(const char* banner, std::int32_t renderer);

    // Immediate geometry starts empty, with the indices of quadCount quads to draw quads through.
    template <class ImmediateState>
    static void StartImmediateState(ImmediateState& imm, std::uint32_t quadCount)
    {
        imm.quadIndices.resize(quadCount * 6);
        FillQuadIndices(imm.quadIndices.data(), quadCount);
        imm.topology = 0;
        std::memset(&imm.current, 0, sizeof(imm.current));
    }

    // Binds a fixed-function stage's texture, as the property sheet resolves it for the dimension
    // asked for, on the unit with its texture matrix (the binding's matrix property, when it names
    // one, replaces the sheet's). Nothing when the sheet cannot resolve the stage.
    void BindTextureStageFromSheet(std::int32_t unit, const TextureBinding& binding,
        const Tintcraft::PropertySheet* properties, std::int32_t dimension);

    // Immediate geometry alike on both devices (each keeps its own vertex layout): a new batch of
    // the topology; the current normal and colour (clamped to 0..1 and stored as bytes); a vertex
    // at a position. Before a batch outgrows what one draw takes (more than splitAfter vertices,
    // at a primitive boundary: every third vertex of triangles, every fourth otherwise) it is
    // drawn and a new batch of the same topology begun; a strip goes on from its last edge, so the
    // triangles across the split are drawn.
    template <class ImmediateState>
    static void BeginImmediateBatch(ImmediateState& imm, std::int32_t topology)
    {
        imm.topology = topology;
        imm.vertices.clear();
    }
    template <class ImmediateState>
    static void SetImmediateNormal(ImmediateState& imm, float x, float y, float z)
    {
        imm.current.normal[0] = x;
        imm.current.normal[1] = y;
        imm.current.normal[2] = z;
    }
    template <class ImmediateState>
    static void SetImmediateColor(ImmediateState& imm, float r, float g, float b, float a)
    {
        const float rgba[4] = { r, g, b, a };
        for (int i = 0; i < 4; ++i)
            imm.current.color[i] = std::uint8_t(std::clamp(rgba[i], 0.0f, 1.0f) * 255.0f);
    }
    template <class ImmediateState>
    void AddImmediateVertex(ImmediateState& imm, std::size_t splitAfter, float x, float y, float z)
    {
        const std::size_t count = imm.vertices.size();
        if (count > splitAfter && count % (imm.topology == kPrimitiveTriangles ? 3 : 4) == 0)
        {
            const std::int32_t topology = imm.topology;
            const bool strip = topology == kPrimitiveTriangleStrip;
            decltype(imm.current) carried[2];
            if (strip)
            {
                carried[0] = imm.vertices[count - 2];
                carried[1] = imm.vertices[count - 1];
            }
            ImmEnd();
            ImmBegin(topology);
            if (strip)
            {
                imm.vertices.push_back(carried[0]);
                imm.vertices.push_back(carried[1]);
            }
        }
        imm.current.position[0] = x;
        imm.current.position[1] = y;
        imm.current.position[2] = z;
        imm.vertices.push_back(imm.current);
    }

    // Every cached GL value is unknown: the current state objects must be applied again in full,
    // or a later Set* of the same object would send nothing.
    void ForgetCurrentStateObjects()
    {
        m_CurrBlendState = nullptr;
        m_CurrDepthState = nullptr;
        m_CurrStencilState = nullptr;
        m_CurrRasterState = nullptr;
    }

    // The first step of the state-object setters: false, with nothing to send, when the object
    // (with its reference value) is the current one already; else it becomes the current one,
    // and false still for none. The stencil reference is kept only with an object.
    bool MakeBlendStateCurrent(const DeviceBlendState* object, float alphaRef);
    bool MakeDepthStateCurrent(const DeviceDepthState* object);
    bool MakeStencilStateCurrent(const DeviceStencilState* object, std::int32_t stencilRef);

    // A clear as both devices send it: colour (only into a colour target) and depth as
    // PrepareColorDepthClearGL does, the stencil with its write mask opened, then one glClear.
    // With a stencil write-mask shadow the mask is sent only when it is not open already; without
    // one it is sent on every stencil clear. Opening a mask forgets the current state object that
    // set it.
    void ClearTargetsGL(std::uint32_t clearFlags, const float color[4], float depth, std::int32_t stencil,
        bool colorTarget, std::int32_t& colorWriteMask, std::int32_t& depthWrite, std::int32_t* stencilWriteMask);

    // What RecreateResources does alike on both devices after a lost context. The first reads the
    // new context's extension string (the kept one belongs to the dead context); the second
    // reloads every texture, re-parses every shader and releases the surfaces of every render
    // texture, in that order, through their owners.
    static void RereadExtensionsAfterContextLoss();
    static void ReloadEngineResourcesAfterContextLoss();

    // The part of forgetting the cached GL state that both devices do alike (a new context, or
    // state changed behind the device): the fog becomes unknown, and every value both keep behind
    // a sentinel (blending and its factors, the alpha test, depth, culling, normalization, the
    // material's shininess and colour tracking, the polygon offset, the colour mask) takes a value
    // no call sends, so that the next call of each sends it again. Each device forgets the rest of
    // its own state itself.
    template <class DeviceState>
    void ForgetSharedCachedState(DeviceState& s)
    {
        m_FogParams.mode = kFogUnknown;
        m_FogParams.color = Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
        m_FogParams.start = -1.0f;
        m_FogParams.end = -1.0f;
        m_FogParams.density = -1.0f;

        s.blending = -1;
        s.srcBlend = s.destBlend = s.srcBlendAlpha = s.destBlendAlpha = -1;
        s.alphaFunc = -1;
        s.alphaValue = -1.0f;
        s.depthFunc = -1;
        s.depthWrite = -1;
        s.culling = -1;
        s.normalization = -1;
        s.matShininess = -1.0f;
        s.colorMaterial = -1;
        s.offsetFactor = s.offsetUnits = -1000.0f;
        s.colorWriteMask = -1;
    }

    DeviceStateObjectCache m_StateObjects;
    const DeviceBlendState* m_CurrBlendState = nullptr;
    const DeviceDepthState* m_CurrDepthState = nullptr;
    const DeviceStencilState* m_CurrStencilState = nullptr;
    const DeviceRasterState* m_CurrRasterState = nullptr;
    float m_CurrAlphaRef = 0.0f;
    std::int32_t m_CurrStencilRef = 0;
    GLViewportState m_View; // forgotten with the rest of a device's cached state
};
