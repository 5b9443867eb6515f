#pragma once
// What the two GL devices do the same way: the viewport and scissor (with their shadow), the
// state objects handed out (the devices translate depth and stencil descriptions themselves),
// vertex buffer deletion, the GL name of a texture ID, the engine resources both rebuild after a
// lost context, and the features neither offers (render-texture flip, sRGB conversion, auxiliary
// render modes).

#include "Runtime/GfxDevice/DeviceStateObjectCache.h"
#include "Runtime/GfxDevice/GLViewportState.h"
#include "Runtime/GfxDevice/GfxDevice.h"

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

    void DeleteVBO(VBO* vbo) override;
    std::uint32_t LookupGLTexture(std::int32_t textureID) override;

protected:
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
    GLViewportState m_View; // forgotten with the rest of a device's cached state
};
