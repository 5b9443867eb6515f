#include "Runtime/GfxDevice/GfxDeviceGL.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VBO.h"

void GfxDeviceGL::SetRenderTextureFlip(bool) {}
bool GfxDeviceGL::GetRenderTextureFlip() const { return false; }
void GfxDeviceGL::SetSRGBConversion(bool) {}
bool GfxDeviceGL::GetSRGBConversion() const { return false; }
void GfxDeviceGL::SetAuxRenderMode(std::int32_t) {}
std::int32_t GfxDeviceGL::GetAuxRenderMode() const { return 0; }

const DeviceBlendState* GfxDeviceGL::CreateBlendState(const GfxBlendState& state)
{
    return m_StateObjects.Blend(state);
}

const DeviceRasterState* GfxDeviceGL::CreateRasterState(const GfxRasterState& state)
{
    return m_StateObjects.Raster(state);
}

void GfxDeviceGL::SetViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    m_View.SetViewport(x, y, width, height);
}

void GfxDeviceGL::GetViewport(std::int32_t* outValues) const
{
    m_View.GetViewport(outValues);
}

void GfxDeviceGL::SetScissorRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    m_View.SetScissorRect(x, y, width, height);
}

void GfxDeviceGL::DisableScissor()
{
    m_View.DisableScissor();
}

bool GfxDeviceGL::IsScissorEnabled() const
{
    return m_View.IsScissorEnabled();
}

void GfxDeviceGL::GetScissorRect(std::int32_t* outValues) const
{
    m_View.GetScissorRect(outValues);
}

void GfxDeviceGL::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    UnlinkVBO(vbo->GetListNode());
    ORVEL_DELETE(vbo, kMemGfxDevice);
}

std::uint32_t GfxDeviceGL::LookupGLTexture(std::int32_t textureID)
{
    return TextureIdMap::Query(textureID);
}
